#include "controls/control_factory.h"

#include "controls/button.h"
#include "controls/check_box.h"
#include "controls/control.h"
#include "controls/edit_line.h"
#include "controls/list.h"
#include "controls/progress.h"
#include "controls/radio_button.h"
#include "controls/ruler.h"
#include "controls/scroll_bar.h"
#include "controls/slider.h"
#include "controls/static_image.h"
#include "controls/static_text.h"

namespace qxctl {

namespace {

// One line per kind; a kind's class joins the factory by naming its maker
// here (MakeControl<CQXF_CtrlButton>).
KindEntry g_kinds[] = {
    {kSlider, "UIResources>Sliders>%s", MakeControl<CQXF_CtrlSlider>},
    {kStaticImage, "UIResources>Static Images>%s", MakeControl<CQXF_CtrlStaticImage>},
    {kStaticText, "UIResources>Static Texts>%s", MakeControl<CQXF_CtrlStaticText>},
    {kProgress, "UIResources>Progresses>%s", MakeControl<CQXF_CtrlProgress>},
    {kButton, "UIResources>Buttons>%s", MakeControl<CQXF_CtrlButton>},
    {kRadioButton, "UIResources>Radio Buttons>%s", MakeControl<CQXF_CtrlRadioButton>},
    {kCheckBox, "UIResources>Check Boxes>%s", MakeControl<CQXF_CtrlCheckBox>},
    {kEditLine, "UIResources>Edits>%s", MakeControl<CQXF_CtrlEditLine>},
    {kScrollBar, "UIResources>Scroll Bars>%s", MakeControl<CQXF_CtrlScrollBar>},
    {kList, "UIResources>Lists>%s", MakeControl<CQXF_CtrlList>},
    {kRuler, "UIResources>Static Images>%s", MakeControl<CQXF_CtrlRuler>},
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
