#include "controls/control_factory.h"

#include "controls/control.h"

namespace qxctl {

namespace {

// One line per kind; a kind's class joins the factory by naming its maker
// here (MakeControl<CQXF_CtrlButton>).
KindEntry g_kinds[] = {
    {kSlider, "UIResources>Sliders>%s", nullptr},
    {kStaticImage, "UIResources>Static Images>%s", nullptr},
    {kStaticText, "UIResources>Static Texts>%s", nullptr},
    {kProgress, "UIResources>Progresses>%s", nullptr},
    {kButton, "UIResources>Buttons>%s", nullptr},
    {kRadioButton, "UIResources>Radio Buttons>%s", nullptr},
    {kCheckBox, "UIResources>Check Boxes>%s", nullptr},
    {kEditLine, "UIResources>Edits>%s", nullptr},
    {kScrollBar, "UIResources>Scroll Bars>%s", nullptr},
    {kList, "UIResources>Lists>%s", nullptr},
    {kRuler, "UIResources>Static Images>%s", nullptr},
};

KindEntry* Find(uint8_t kind) {
  for (KindEntry& entry : g_kinds)
    if (entry.kind == kind) return &entry;
  return nullptr;
}

}  // namespace

const KindEntry* FindKind(uint8_t kind) { return Find(kind); }

bool SetKindMaker(uint8_t kind, ControlMaker maker, ControlMaker* previous) {
  KindEntry* entry = Find(kind);
  if (!entry) return false;
  if (previous) *previous = entry->maker;
  entry->maker = maker;
  return true;
}

}  // namespace qxctl
