#pragma once
#include <cstdint>

// Where the wizard shows the vendor's texts: the static text that holds each,
// its font and how its lines are laid out in it. The package tool fits the
// texts to these places when it builds a package, so both sides read them
// from here.
namespace qxwiz {

// The window's fonts, by their names in the package's skin.
inline constexpr const char kFontHeader[] = "FG_14";
inline constexpr const char kFontRegular[] = "Vdn_10_Regular";
inline constexpr const char kFontBold[] = "Vdn_10_Bold";

struct TextPlace {
  const char* part;      // the static text's name in the skin
  const char* font;      // the window's font that draws it
  uint16_t lineSpacing;  // pixels from one line's pen to the next
  int16_t startX;        // the first line's pen inside the static text
  int16_t startY;
  bool scrolls;          // the text area's scroll bar reaches lines below it
};

// "Product>FullSetupName" above every page.
inline constexpr TextPlace kHeaderPlace{"Header", kFontHeader, 20, 8, 10, false};
// "Product>Agreement" and "Product>ReadMe", scrolled a line at a time.
inline constexpr TextPlace kBodyPlace{"BigText", kFontRegular, 14, 0, 0, true};
// "Product>Notes" on the destination page.
inline constexpr TextPlace kNotesPlace{"SetupTxtNotes", kFontRegular, 14, 5, 15, false};

// Over an installed copy of the product, the destination page says what
// Setup will do with it above the notes: two lines and a blank one, which
// push the notes down by as many lines.
inline constexpr uint16_t kNoticeLines = 2;
inline constexpr uint16_t kNoticeGap = 1;

}  // namespace qxwiz
