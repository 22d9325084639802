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

namespace qxctl {

namespace {

// One line per kind; a kind's class joins the factory by naming its maker
// here (MakeControl<CQXF_CtrlButton>).
KindEntry g_kinds[] = {
    {kSlider, qxschema::kSlider.folderFormat, MakeControl<CQXF_CtrlSlider>},
    {kStaticImage, qxschema::kStaticImage.folderFormat, MakeControl<CQXF_CtrlStaticImage>},
    {kStaticText, qxschema::kStaticText.folderFormat, MakeControl<CQXF_CtrlStaticText>},
    {kProgress, qxschema::kProgress.folderFormat, MakeControl<CQXF_CtrlProgress>},
    {kButton, qxschema::kButton.folderFormat, MakeControl<CQXF_CtrlButton>},
    {kRadioButton, qxschema::kRadioButton.folderFormat, MakeControl<CQXF_CtrlRadioButton>},
    {kCheckBox, qxschema::kCheckBox.folderFormat, MakeControl<CQXF_CtrlCheckBox>},
    {kEditLine, qxschema::kEditLine.folderFormat, MakeControl<CQXF_CtrlEditLine>},
    {kScrollBar, qxschema::kScrollBar.folderFormat, MakeControl<CQXF_CtrlScrollBar>},
    {kList, qxschema::kList.folderFormat, MakeControl<CQXF_CtrlList>},
    {kRuler, qxschema::kRuler.folderFormat, MakeControl<CQXF_CtrlRuler>},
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
