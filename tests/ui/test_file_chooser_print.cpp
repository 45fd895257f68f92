/*
 * Tests printing from the picture of a view to the paper. A view is turned a quarter, stretched
 * into the page's margins and written as PNG or PDF, then read back by outside programs (pdfinfo,
 * pdfimages, pdftoppm, ImageMagick), so the encoders are not checked against themselves. The
 * dialog tests drive the print window by keys, with shell scripts in a temporary folder standing
 * in for the print commands. What those scripts leave in that folder shows what the dialog ran, so
 * the folder has to outlive the dialog's work.
 */
#include <gtest/gtest.h>
#include <irrlicht.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/print_deflate.h"
#include "platform/print_file.h"
#include "platform/print_job.h"
#include "platform/print_page.h"
#include "ui/file_chooser_print.h"

namespace topo {
namespace {

using print::RgbPicture;

// mkdtemp rewrites the X's in the local array and returns a pointer to that same array; the
// conversion to std::string copies the name before the array goes out of scope.
std::string tempFolder() {
  char t[] = "/tmp/topo-print-XXXXXX";
  return mkdtemp(t);
}

// Returns what the command writes to standard output, appended by byte count so that zero bytes
// survive. The exit status is dropped: a command that fails or cannot start yields little or no
// text, and the caller's comparison then fails.
std::string runCapture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// The value of a "Name:   value" line of pdfinfo's report.
std::string field(const std::string& report, const std::string& name) {
  // The newline put in front lets the first line match like the others, while the newline in the
  // pattern keeps a name from matching in the middle of a line.
  const std::string text = "\n" + report;
  size_t at = text.find("\n" + name + ":");
  if (at == std::string::npos) return {};
  // Steps over the newline, the name and the colon. For "Pages:   1" the match is at 0 and the
  // value starts at 7, giving "   1", which is trimmed to "1".
  size_t start = at + name.size() + 2;
  size_t end = text.find('\n', start);
  std::string value = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  size_t first = value.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : value.substr(first);
}

// Reads a binary PPM (P6, 8 bits) as pdftoppm and ImageMagick write it.
bool readPpm(const std::string& path, RgbPicture& out) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  if (!(in >> magic >> out.width >> out.height >> maxValue) || magic != "P6" || maxValue != 255)
    return false;
  // One whitespace byte ends the header. Taking exactly one matters, because a first pixel byte
  // such as 0x20 or 0x0A would be lost if whitespace were skipped freely.
  in.get();
  out.rgb.resize(size_t(out.width) * out.height * 3);
  // A file with fewer pixel bytes than its header promises makes the read fail, and so the
  // function.
  return bool(in.read(reinterpret_cast<char*>(out.rgb.data()), out.rgb.size()));
}

RgbPicture filled(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  RgbPicture p;
  p.width = w;
  p.height = h;
  p.rgb.resize(size_t(w) * h * 3);
  for (size_t i = 0; i < p.rgb.size(); i += 3) {
    p.rgb[i] = r;
    p.rgb[i + 1] = g;
    p.rgb[i + 2] = b;
  }
  return p;
}

// Fills the half-open rectangle from x0,y0 up to but not including x1,y1. Nothing is clipped, so
// callers must stay inside the picture.
void paint(RgbPicture& p, int x0, int y0, int x1, int y1, uint8_t r, uint8_t g, uint8_t b) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      uint8_t* d = p.rgb.data() + (size_t(y) * p.width + x) * 3;
      d[0] = r;
      d[1] = g;
      d[2] = b;
    }
}

// Copies the three channels into a vector, which the test macros can compare and print on failure.
std::vector<uint8_t> rgbAt(const RgbPicture& p, int x, int y) {
  const uint8_t* s = p.pixel(x, y);
  return {s[0], s[1], s[2]};
}

// Compares channel by channel, a difference equal to the tolerance still passing. It is meant for
// pages drawn by the PDF renderer, whose colours may be slightly off; pages rendered directly are
// compared exactly.
bool near(const std::vector<uint8_t>& a, std::vector<uint8_t> b, int tolerance = 6) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(int(a[i]) - int(b[i])) > tolerance) return false;
  return true;
}

// A 1024 x 700 view: a blue-violet background like the scene's clear colour, a red block near
// the top-left corner and a green block near the bottom-right one.
RgbPicture testView() {
  RgbPicture view = filled(1024, 700, 0x80, 0x80, 0xFF);
  paint(view, 10, 5, 110, 105, 255, 0, 0);
  paint(view, 900, 600, 1000, 690, 0, 255, 0);
  return view;
}

// View pixel (x, y) must land in column y, row 1023 - x: (10, 20) goes to column 20, row 1013. The
// four corners alone would tell a turn from a mirror image; the two inner points also check the
// steps between.
TEST(PrintPage, TheViewIsTurnedSoItsTopEdgeRunsUpThePageLeftSide) {
  RgbPicture view = filled(1024, 700, 0, 0, 0);
  struct Case { int x, y; uint8_t mark; int column, row; };
  const Case cases[] = {{0, 0, 1, 0, 1023},     {1023, 0, 2, 0, 0},      {0, 699, 3, 699, 1023},
                        {1023, 699, 4, 699, 0}, {10, 20, 5, 20, 1013},   {500, 350, 6, 350, 523}};
  // Each point gets its own red value and a blue value that depends on it, so swapped points and
  // swapped channels both show up.
  for (const Case& c : cases) paint(view, c.x, c.y, c.x + 1, c.y + 1, c.mark, 0, 255 - c.mark);
  RgbPicture picture;
  ASSERT_TRUE(print::turnFrameForPage(view, picture));
  EXPECT_EQ(picture.width, 700);
  EXPECT_EQ(picture.height, 1024);
  for (const Case& c : cases)
    EXPECT_EQ(rgbAt(picture, c.column, c.row), (std::vector<uint8_t>{c.mark, 0, uint8_t(255 - c.mark)}))
        << "view pixel " << c.x << "," << c.y;

  // A 10 x 10 picture needs 300 bytes; with 7 it must be refused rather than read past its end, as
  // must an empty picture.
  RgbPicture broken;
  broken.width = 10;
  broken.height = 10;
  broken.rgb.resize(7);
  EXPECT_FALSE(print::turnFrameForPage(broken, picture));
  EXPECT_FALSE(print::turnFrameForPage(RgbPicture{}, picture));
}

TEST(PrintPage, PictureIsPlacedInsideHundredPixelMargins) {
  const print::PageSize a4 = print::a4Page();
  EXPECT_EQ(a4.width, 1240);
  EXPECT_EQ(a4.height, 1754);
  print::PageRect r = print::picturePlace(a4);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.width, 1040);
  EXPECT_EQ(r.height, 1554);
  // The margins take 200 pixels from each direction, so this page is tall enough but has no width
  // left.
  EXPECT_EQ(print::picturePlace({200, 900, 150}).width, 0);

  RgbPicture picture;
  ASSERT_TRUE(print::turnFrameForPage(testView(), picture));
  RgbPicture page;
  // The stretch differs by direction, about 1.486 across and 1.518 down. The colour probes below
  // aim at the middle of the blocks, away from blended edges: the red centre (55, 960) falls on
  // page pixel (181, 1556), the green centre (645, 70) on (1058, 206).
  ASSERT_TRUE(print::renderPage(picture, a4, page));
  ASSERT_EQ(page.width, 1240);
  ASSERT_EQ(page.height, 1754);
  // The probes sit on both sides of the picture's border: 99 is the last margin pixel and 100 the
  // first of the picture, 1139 the last column and 1140 margin again, 1653 the last row and 1654
  // margin again.
  const std::vector<uint8_t> white{255, 255, 255}, back{0x80, 0x80, 0xFF};
  for (auto [x, y] : {std::pair{99, 99}, {1140, 99}, {99, 1654}, {1140, 1654}, {620, 50}, {620, 1700}})
    EXPECT_EQ(rgbAt(page, x, y), white) << x << "," << y;
  for (auto [x, y] : {std::pair{100, 100}, {1139, 100}, {100, 1653}, {1139, 1653}})
    EXPECT_EQ(rgbAt(page, x, y), back) << x << "," << y;
  // The view's red block (x 10-109, y 5-104) is near the page's bottom-left corner: picture
  // columns 5-104, rows 914-1013, stretched by 1040/700 and 1554/1024.
  EXPECT_EQ(rgbAt(page, 100 + 55 * 1040 / 700, 100 + 960 * 1554 / 1024), (std::vector<uint8_t>{255, 0, 0}));
  // The green block (x 900-999, y 600-689) near the page's top-right corner.
  EXPECT_EQ(rgbAt(page, 100 + 645 * 1040 / 700, 100 + 70 * 1554 / 1024), (std::vector<uint8_t>{0, 255, 0}));
  EXPECT_FALSE(print::renderPage(picture, {150, 150, 150}, page));
}

// Letter paper is 8.5 inches wide, 1275 pixels at 150 per inch. Case and a trailing newline must
// not matter, and an empty or absent file falls back to A4.
TEST(PrintPage, PaperFollowsTheSystemPaperSize) {
  std::string dir = tempFolder();
  struct Case { const char* content; int width; };
  for (const Case& c : {Case{"letter\n", 1275}, {"Letter", 1275}, {"a4\n", 1240}, {"", 1240}}) {
    // The temporary stream closes at the end of this statement, so the text is on the disk before
    // defaultPage reads it.
    std::ofstream(dir + "/papersize") << c.content;
    EXPECT_EQ(print::defaultPage(dir + "/papersize").width, c.width) << c.content;
  }
  EXPECT_EQ(print::defaultPage(dir + "/missing").width, 1240);
  std::system(("rm -rf " + dir).c_str());
}

// The compressed streams are checked by a real decoder: ImageMagick reads the PNGs back.
TEST(PrintFiles, PngsOfAnySizeAndContentReadBackExactly) {
  std::string dir = tempFolder();
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<RgbPicture> pictures = {filled(1, 1, 1, 2, 3), filled(300, 200, 255, 255, 255)};
  RgbPicture noise = filled(97, 31, 0, 0, 0);
  for (auto& b : noise.rgb) b = static_cast<uint8_t>(random());
  pictures.push_back(noise);
  RgbPicture stripes = filled(640, 90, 0, 0, 0);
  // The red value wraps after row 85 (86 * 3 = 258 becomes 2). Rows that differ slightly, crossed
  // by the repeating columns painted next, mix short and long repeats for the compressor.
  for (int y = 0; y < 90; ++y) paint(stripes, 0, y, 640, y + 1, uint8_t(y * 3), 255, uint8_t(y % 7));
  for (int x = 0; x < 640; x += 5) paint(stripes, x, 0, x + 2, 90, 9, uint8_t(x), 200);
  pictures.push_back(stripes);
  for (size_t i = 0; i < pictures.size(); ++i) {
    const std::string png = dir + "/p" + std::to_string(i) + ".png";
    std::string error;
    ASSERT_TRUE(print::writeFileAtomically(png, print::buildPng(pictures[i]), error)) << error;
    ASSERT_EQ(std::system(("convert " + png + " " + png + ".ppm").c_str()), 0);
    RgbPicture back;
    ASSERT_TRUE(readPpm(png + ".ppm", back));
    EXPECT_EQ(back.width, pictures[i].width);
    EXPECT_EQ(back.height, pictures[i].height);
    EXPECT_TRUE(back.rgb == pictures[i].rgb) << "picture " << i;
  }
  // Flat pictures compress well; noise does not grow much.
  EXPECT_LT(print::zlibCompress(pictures[1].rgb.data(), pictures[1].rgb.size()).size(), 2000u);
  // The noise is 97 * 31 * 3 = 9021 bytes, so the limit is 10164. It allows an eighth more than
  // the input plus a small fixed part, since random bytes cannot be expected to shrink.
  EXPECT_LT(print::zlibCompress(noise.rgb.data(), noise.rgb.size()).size(), noise.rgb.size() * 9 / 8 + 16);
  // The standard check value of CRC-32 for these nine digits, the checksum PNG chunks carry.
  EXPECT_EQ(print::crc32Update(0, reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
  std::system(("rm -rf " + dir).c_str());
}

TEST(PrintFiles, PdfHasOnePageOfTheRightSizeWithThePictureInsideTheMargins) {
  std::string dir = tempFolder();
  RgbPicture picture;
  ASSERT_TRUE(print::turnFrameForPage(testView(), picture));
  std::string error;
  const std::string pdf = dir + "/view.pdf";
  ASSERT_TRUE(print::writePagePdf(pdf, picture, print::a4Page(), error)) << error;
  const std::string info = runCapture("pdfinfo " + pdf);
  EXPECT_EQ(field(info, "Pages"), "1") << info;
  // Points are pixels * 72 / 150: 1240 gives 595.2 and 1754 gives 841.92.
  EXPECT_EQ(field(info, "Page size"), "595.2 x 841.92 pts (A4)") << info;
  EXPECT_EQ(field(info, "Title"), "Topolumina") << info;
  // The picture must be stored at its own 700 x 1024 pixels, leaving the stretching to whoever
  // draws the page.
  const std::string images = runCapture("pdfimages -list " + pdf);
  EXPECT_NE(images.find("700  1024  rgb"), std::string::npos) << images;

  // At 150 dots per inch the drawn page has the same pixel grid as renderPage, so the same
  // positions can be probed.
  ASSERT_EQ(std::system(("pdftoppm -r 150 " + pdf + " " + dir + "/page").c_str()), 0);
  RgbPicture page;
  ASSERT_TRUE(readPpm(dir + "/page-1.ppm", page));
  ASSERT_EQ(page.width, 1240);
  ASSERT_EQ(page.height, 1754);
  // The probes keep about three pixels away from the picture's border on either side, because the
  // renderer may blend the pixels right at the edge.
  const std::vector<uint8_t> white{255, 255, 255};
  for (auto [x, y] : {std::pair{97, 97}, {1142, 97}, {97, 1656}, {1142, 1656}, {620, 40}, {20, 900}})
    EXPECT_TRUE(near(rgbAt(page, x, y), white)) << x << "," << y;
  for (auto [x, y] : {std::pair{103, 103}, {1136, 103}, {103, 1650}, {1136, 1650}})
    EXPECT_TRUE(near(rgbAt(page, x, y), {0x80, 0x80, 0xFF})) << x << "," << y;
  EXPECT_TRUE(near(rgbAt(page, 100 + 55 * 1040 / 700, 100 + 960 * 1554 / 1024), {255, 0, 0}));
  EXPECT_TRUE(near(rgbAt(page, 100 + 645 * 1040 / 700, 100 + 70 * 1554 / 1024), {0, 255, 0}));

  // A page with no room inside its margins writes nothing.
  EXPECT_FALSE(print::writePagePdf(dir + "/none.pdf", picture, {180, 180, 150}, error));
  EXPECT_NE(access((dir + "/none.pdf").c_str(), F_OK), 0);
  // A folder that cannot take the file leaves nothing behind.
  EXPECT_FALSE(print::writePagePdf(dir + "/missing/view.pdf", picture, print::a4Page(), error));
  EXPECT_NE(error.find("Cannot write"), std::string::npos);
  std::system(("rm -rf " + dir).c_str());
}

// Stand-ins for lpstat and lp: lp records its arguments and a copy of the file it was given.
class PrintWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = tempFolder();
    // Three lines, of which "bad name" must not be offered as a printer because of its space,
    // while "-dash" must be.
    script("lpstat", "printf 'office\\nbad name\\n-dash\\n'");
    // Writes one argument per line, then copies the last one, the file to print. The copy has to
    // be made while lp runs, as the dialog removes its own file afterwards.
    script("lp", "printf '%s\\n' \"$@\" > " + dir +
                     "/lp-args\nfor a; do last=$a; done\ncp \"$last\" " + dir + "/printed.pdf");
    script("lp-fails", "exit 1");
    script("lp-hangs", "sleep 30");
    tools.lpstat = dir + "/lpstat";
    tools.lp = dir + "/lp";
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
  void script(const std::string& name, const std::string& body) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    // The script must be executable and already closed: Linux refuses to run a file that is still
    // open for writing.
    chmod(path.c_str(), 0755);
  }
  std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void key(PrintDialog& d, int code, wchar_t ch = 0) { d.handleKey(code, ch, false, false, nullptr, 0); }
  // Sends characters with key code 0, one by one. The plain cast suits ASCII text.
  void type(PrintDialog& d, const std::string& text) {
    for (char c : text) key(d, 0, static_cast<wchar_t>(c));
  }

  std::string dir;
  print::PrintTools tools;
  WindowManager wm;
};

TEST_F(PrintWindow, PrintersComeFromLpstatAndTheJobGoesToLpWithoutAShell) {
  PrintDialog dialog(tools);
  ASSERT_TRUE(dialog.printView(wm, testView(), 0));
  EXPECT_EQ(wm.modal(), &dialog.window());
  EXPECT_STREQ(dialog.window().title, "Print");
  EXPECT_EQ(dialog.destinations(),
            (std::vector<std::string>{"office", "-dash", "PDF file", "PNG file"}));
  key(dialog, KEY_CODE_DOWN);
  key(dialog, KEY_CODE_UP);  // back on "office"
  key(dialog, KEY_CODE_RETURN);
  EXPECT_EQ(dialog.outcome(), PrintOutcome::Printed) << dialog.message();
  EXPECT_EQ(wm.modal(), nullptr);
  std::string args = read(dir + "/lp-args");
  // The file's name is not known beforehand, so it is cut from the last "/tmp" on, including the
  // newline that ends it; the access check below takes that newline off again.
  std::string file = args.substr(args.rfind("/tmp"));
  EXPECT_EQ(args, "-doffice\n-n\n1\n-t\nTopolumina\n" + file);
  EXPECT_NE(access(file.substr(0, file.size() - 1).c_str(), F_OK), 0);  // the spool copy is gone
  EXPECT_EQ(field(runCapture("pdfinfo " + dir + "/printed.pdf"), "Pages"), "1");

  // A name that looks like an option stays the printer's name.
  ASSERT_TRUE(dialog.printView(wm, testView(), 0));
  key(dialog, KEY_CODE_DOWN);
  key(dialog, KEY_CODE_RETURN);
  // The printer's name is joined to -d in one argument, so lp cannot take "-dash" for an option of
  // its own.
  EXPECT_EQ(read(dir + "/lp-args").substr(0, 8), "-d-dash\n");
}

TEST_F(PrintWindow, FailingMissingOrHangingPrintCommandsReportAFailure) {
  struct Case { std::string lp; int timeoutMs; std::string message; };
  const Case cases[] = {{dir + "/lp-fails", 5000, "Printing on office failed."},
                        {dir + "/no-such-lp", 5000, "The print command \"" + dir + "/no-such-lp\" is not available."},
                        {dir + "/lp-hangs", 300, "The print command did not answer."}};
  // Return is pressed at once, so the job goes to the first destination, "office". The hanging
  // script sleeps 30 seconds against a limit of 300 ms, which shows that the dialog stops waiting.
  for (const Case& c : cases) {
    print::PrintTools t = tools;
    t.lp = c.lp;
    t.timeoutMs = c.timeoutMs;
    PrintDialog dialog(t);
    ASSERT_TRUE(dialog.printView(wm, testView(), 0));
    key(dialog, KEY_CODE_RETURN);
    EXPECT_EQ(dialog.outcome(), PrintOutcome::Failed);
    EXPECT_EQ(dialog.message(), c.message);
    EXPECT_EQ(wm.modal(), nullptr);
  }
  // Without CUPS only the files are offered.
  print::PrintTools none = tools;
  none.lpstat = dir + "/no-such-lpstat";
  PrintDialog dialog(none);
  ASSERT_TRUE(dialog.printView(wm, testView(), 0));
  EXPECT_EQ(dialog.destinations(), (std::vector<std::string>{"PDF file", "PNG file"}));
  key(dialog, kKeyEscape);
  EXPECT_EQ(dialog.outcome(), PrintOutcome::Cancelled);
  EXPECT_EQ(wm.modal(), nullptr);
}

TEST_F(PrintWindow, PrintingToAFileAsksForTheNameAndAddsTheExtension) {
  PrintDialog dialog(tools);
  ASSERT_TRUE(dialog.printView(wm, testView(), 0));
  key(dialog, KEY_CODE_DOWN);
  key(dialog, KEY_CODE_DOWN);  // "PDF file"
  key(dialog, KEY_CODE_RETURN);
  ASSERT_TRUE(dialog.chooser().isPending());
  EXPECT_EQ(wm.modal(), &dialog.chooser().window());
  EXPECT_STREQ(dialog.chooser().window().title, "Print to File");
  // Cancelling the chooser returns to the print window.
  key(dialog, kKeyEscape);
  EXPECT_EQ(wm.modal(), &dialog.window());
  EXPECT_EQ(dialog.outcome(), PrintOutcome::Pending);
  // The selection is still on "PDF file" after the cancelled chooser, so Return alone opens it
  // again.
  key(dialog, KEY_CODE_RETURN);
  ASSERT_TRUE(dialog.chooser().enterFolder(dir));
  type(dialog, "view");
  key(dialog, KEY_CODE_RETURN);
  EXPECT_EQ(dialog.outcome(), PrintOutcome::Printed) << dialog.message();
  EXPECT_EQ(dialog.writtenFile(), dir + "/view.pdf");
  EXPECT_EQ(field(runCapture("pdfinfo " + dir + "/view.pdf"), "Page size"), "595.2 x 841.92 pts (A4)");
  EXPECT_EQ(wm.modal(), nullptr);

  // The added extension never replaces a file the chooser did not ask about.
  const std::string before = read(dir + "/view.pdf");
  // The black 8 x 8 view would give a different PDF, so an overwritten file would show in the
  // comparison. The chooser sees only "view", which does not exist, and asks nothing; the dialog
  // must notice "view.pdf" itself.
  ASSERT_TRUE(dialog.printView(wm, filled(8, 8, 0, 0, 0), 0));
  key(dialog, KEY_CODE_DOWN);
  key(dialog, KEY_CODE_DOWN);
  key(dialog, KEY_CODE_RETURN);
  ASSERT_TRUE(dialog.chooser().enterFolder(dir));
  type(dialog, "view");
  key(dialog, KEY_CODE_RETURN);
  EXPECT_EQ(dialog.outcome(), PrintOutcome::Failed);
  EXPECT_EQ(dialog.message(), dir + "/view.pdf already exists.");
  EXPECT_EQ(read(dir + "/view.pdf"), before);

  // A PNG of the whole page.
  ASSERT_TRUE(dialog.printView(wm, testView(), 0));
  key(dialog, KEY_CODE_UP);  // wraps to "PNG file"
  key(dialog, KEY_CODE_RETURN);
  ASSERT_TRUE(dialog.chooser().enterFolder(dir));
  // The extension is recognised whatever its case, so no second one is added.
  type(dialog, "sheet.PNG");
  key(dialog, KEY_CODE_RETURN);
  EXPECT_EQ(dialog.outcome(), PrintOutcome::Printed) << dialog.message();
  EXPECT_EQ(dialog.writtenFile(), dir + "/sheet.PNG");
  EXPECT_EQ(runCapture("identify -format '%w %h' " + dir + "/sheet.PNG"), "1240 1754");
}

TEST(PrintFrame, OnlyTwentyFourBitPicturesArePrinted) {
  // The null driver creates images without opening a window or needing a display.
  irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
  ASSERT_NE(device, nullptr);
  irr::video::IVideoDriver* driver = device->getVideoDriver();
  irr::video::IImage* rgba = driver->createImage(irr::video::ECF_A8R8G8B8, {64, 32});
  irr::video::IImage* rgb = driver->createImage(irr::video::ECF_R8G8B8, {64, 32});
  rgb->fill(irr::video::SColor(255, 10, 20, 30));
  // One odd pixel in the view's top-right corner shows the turn: (63, 0) goes to column 0, row 63
  // - 63 = 0.
  rgb->setPixel(63, 0, irr::video::SColor(255, 200, 100, 50));
  WindowManager wm;
  PrintDialog dialog(print::PrintTools{"/nonexistent/lp", "/nonexistent/lpstat", 1000});
  EXPECT_FALSE(dialog.printView(wm, rgba, 0));
  EXPECT_EQ(wm.modal(), nullptr);
  EXPECT_FALSE(dialog.printView(wm, nullptr, 0));
  ASSERT_TRUE(dialog.printView(wm, rgb, 0));
  EXPECT_EQ(wm.modal(), &dialog.window());
  const RgbPicture& picture = dialog.pagePicture();
  EXPECT_EQ(picture.width, 32);
  EXPECT_EQ(picture.height, 64);
  EXPECT_EQ(rgbAt(picture, 0, 0), (std::vector<uint8_t>{200, 100, 50}));  // the view's top-right
  EXPECT_EQ(rgbAt(picture, 31, 63), (std::vector<uint8_t>{10, 20, 30}));
  // The test owns the images it created and releases them before the device.
  rgba->drop();
  rgb->drop();
  device->drop();
}

}  // namespace
}  // namespace topo
