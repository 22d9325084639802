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

// A program that creates only some kinds builds this table again with
// QX_CONTROL_KINDS, the mask of those kinds (bit n for kind code n): the
// other kinds then have no maker there, and their classes stay out of it.
#ifndef QX_CONTROL_KINDS
#define QX_CONTROL_KINDS 0xFFFFFFFFu
#endif

namespace qxctl {

namespace {

template <uint8_t kind, class Kind>
constexpr ControlMaker MakerOf() {
  if constexpr (((QX_CONTROL_KINDS) >> kind & 1u) != 0) {
    return MakeControl<Kind>;
  } else {
    return nullptr;
  }
}

// One line per kind; a kind's class joins the factory by naming its maker
// here (MakerOf<kButton, CQXF_CtrlButton>).
KindEntry g_kinds[] = {
    {kSlider, "UIResources>Sliders>%s", MakerOf<kSlider, CQXF_CtrlSlider>()},
    {kStaticImage, "UIResources>Static Images>%s", MakerOf<kStaticImage, CQXF_CtrlStaticImage>()},
    {kStaticText, "UIResources>Static Texts>%s", MakerOf<kStaticText, CQXF_CtrlStaticText>()},
    {kProgress, "UIResources>Progresses>%s", MakerOf<kProgress, CQXF_CtrlProgress>()},
    {kButton, "UIResources>Buttons>%s", MakerOf<kButton, CQXF_CtrlButton>()},
    {kRadioButton, "UIResources>Radio Buttons>%s", MakerOf<kRadioButton, CQXF_CtrlRadioButton>()},
    {kCheckBox, "UIResources>Check Boxes>%s", MakerOf<kCheckBox, CQXF_CtrlCheckBox>()},
    {kEditLine, "UIResources>Edits>%s", MakerOf<kEditLine, CQXF_CtrlEditLine>()},
    {kScrollBar, "UIResources>Scroll Bars>%s", MakerOf<kScrollBar, CQXF_CtrlScrollBar>()},
    {kList, "UIResources>Lists>%s", MakerOf<kList, CQXF_CtrlList>()},
    {kRuler, "UIResources>Static Images>%s", MakerOf<kRuler, CQXF_CtrlRuler>()},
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
