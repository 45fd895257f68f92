#pragma once
#include <cstdint>
#include <string>

// Two encodings meet in the program: names on the disk (file and folder names, and the messages
// built from them) are UTF-8, while the program's own texts, labels and edit boxes hold one byte
// per character, because the shipped bitmap fonts hold one glyph per byte value: 32 to 126 and
// 160 to 255 as in Latin-1, 128 to 159 as in Windows-1252 (the euro sign, typographic quotes and
// dashes, Œ, Š, Ž, Ÿ and their lower-case forms). Names are turned into shown text where they
// are shown, and typed text back into UTF-8 where a path is built from it.
namespace topo::platform {

// The byte that shows a character (a Unicode code point) in the program's fonts; -1 when the
// fonts hold no glyph for it (control characters included).
int displayByteOf(uint32_t codepoint);

// The code point a shown byte stands for (0 for the control bytes and the five byte values
// 129, 141, 143, 144 and 157 that have no character).
uint32_t codepointOfDisplayByte(uint8_t byte);

// UTF-8 text as the program shows it: every character becomes its byte, a character the fonts
// cannot draw becomes "?", and so does every byte that is not part of a well-formed UTF-8
// sequence (a name written in another encoding), so that nothing garbles the line.
std::string displayFromUtf8(const std::string& utf8);

// Shown or typed text as UTF-8: each byte becomes the character it shows. Bytes that stand for
// no character are kept as they are (they can only have come in unconverted).
std::string utf8FromDisplay(const std::string& display);

}  // namespace topo::platform
