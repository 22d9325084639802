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
#include "storage/package_schema.h"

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
    {kSlider, qxschema::kSlider.folderFormat, MakerOf<kSlider, CQXF_CtrlSlider>()},
    {kStaticImage, qxschema::kStaticImage.folderFormat,
     MakerOf<kStaticImage, CQXF_CtrlStaticImage>()},
    {kStaticText, qxschema::kStaticText.folderFormat, MakerOf<kStaticText, CQXF_CtrlStaticText>()},
    {kProgress, qxschema::kProgress.folderFormat, MakerOf<kProgress, CQXF_CtrlProgress>()},
    {kButton, qxschema::kButton.folderFormat, MakerOf<kButton, CQXF_CtrlButton>()},
    {kRadioButton, qxschema::kRadioButton.folderFormat,
     MakerOf<kRadioButton, CQXF_CtrlRadioButton>()},
    {kCheckBox, qxschema::kCheckBox.folderFormat, MakerOf<kCheckBox, CQXF_CtrlCheckBox>()},
    {kEditLine, qxschema::kEditLine.folderFormat, MakerOf<kEditLine, CQXF_CtrlEditLine>()},
    {kScrollBar, qxschema::kScrollBar.folderFormat, MakerOf<kScrollBar, CQXF_CtrlScrollBar>()},
    {kList, qxschema::kList.folderFormat, MakerOf<kList, CQXF_CtrlList>()},
    {kRuler, qxschema::kRuler.folderFormat, MakerOf<kRuler, CQXF_CtrlRuler>()},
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
