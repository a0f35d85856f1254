// The still picture: an image of its own drawn by each show mode, read back from
// the painted frame.
#include <gtest/gtest.h>

#include <filesystem>

#include "ControlFactory.h"
#include "MPicture.h"
#include "Manager.h"
#include "tesselui/Fixtures.h"
#include "platform/draw/Image.h"

namespace {

using namespace tesseltest;
namespace fs = std::filesystem;
namespace D = platform::draw;

constexpr D::Argb kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kGreen = 0xFF00FF00;

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("keyloft-picture-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "skins/theme1");
        // 4 x 2: left half red, right half blue; a 2-cell strip of it is green | blue.
        const D::Argb halves[] = {kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue};
        ASSERT_TRUE(D::Image::FromArgb(4, 2, halves)->SavePng((dir_ / "skins/theme1/halves.png").wstring()));
        const D::Argb strip[] = {kGreen, kBlue, kGreen, kBlue};
        // The same halves with a half-transparent blue.
        const D::Argb seeThrough[] = {kRed, kRed, 0x800000FF, 0x800000FF, kRed, kRed, 0x800000FF, 0x800000FF};
        ASSERT_TRUE(
            D::Image::FromArgb(4, 2, seeThrough)->SavePng((dir_ / "skins/theme1/seethrough.png").wstring()));
        ASSERT_TRUE(D::Image::FromArgb(2, 2, strip)->SavePng((dir_ / "skins/theme1/strip.png").wstring()));
        previous_ = Manager::GetProgramDir();
        Manager::SetProgramDir((dir_.wstring() + L"/").c_str());
    }
    void TearDown() override {
        Manager::SetProgramDir(previous_);
        fs::remove_all(dir_);
    }

    fs::path dir_;
    CString previous_;
};

D::Argb Pixel(TestDialog& d, int x, int y) {
    d.GetPaintManager().Invalidate();
    UpdateWindow(d.GetSafeHwnd());
    const auto* frame = d.GetPaintManager().GetLastFrame();
    return frame ? frame->GetPixel(x, y) : 0xDEADBEEF;
}

TEST_F(PictureTest, ShowModesPlaceTheFirstCell) {
    TestDialog d;
    ASSERT_NE(d.Open(CRect(0, 0, 100, 60)), nullptr);
    auto* pic = static_cast<MPicture*>(
        ControlFactory::Create(ControlFactory::Window, &d, L"MPicture", 7, CRect(10, 10, 50, 30), nullptr, 1, 1));
    ASSERT_NE(pic, nullptr);
    d.GetPaintManager().AddControl(pic, 1);
    ASSERT_TRUE(pic->SetImage(L"halves.png", 1));

    // Stretched: the left half of the control red, the right half blue.
    pic->SetShowMode(SHOW_MODE_STRETCH, 4);
    EXPECT_EQ(Pixel(d, 12, 20), kRed);
    EXPECT_EQ(Pixel(d, 47, 20), kBlue);

    // Own size, centred both ways: only the middle 4 x 2 pixels are the image.
    pic->SetShowMode(SHOW_MODE_NORMAL, 4);
    pic->SetAlignment(1, 4);
    EXPECT_EQ(Pixel(d, 28, 19), kRed);
    EXPECT_EQ(Pixel(d, 31, 20), kBlue);
    EXPECT_NE(Pixel(d, 12, 12), kRed);

    // Tiled: the pattern repeats every 4 pixels from the top-left.
    pic->SetShowMode(SHOW_MODE_TILE, 4);
    EXPECT_EQ(Pixel(d, 10, 10), kRed);
    EXPECT_EQ(Pixel(d, 13, 11), kBlue);
    EXPECT_EQ(Pixel(d, 14, 12), kRed);

    // A strip of two cells shows only its first cell.
    ASSERT_TRUE(pic->SetImage(L"strip.png", 2));
    pic->SetShowMode(SHOW_MODE_STRETCH, 4);
    EXPECT_EQ(Pixel(d, 12, 20), kGreen);
    EXPECT_EQ(Pixel(d, 47, 20), kGreen);
}

TEST_F(PictureTest, AnUnreadableFileKeepsThePicture) {
    TestDialog d;
    ASSERT_NE(d.Open(CRect(0, 0, 100, 60)), nullptr);
    auto* pic = new MPicture(&d, 7, CRect(10, 10, 50, 30));
    d.GetPaintManager().AddControl(pic, 1);
    pic->SetShowMode(SHOW_MODE_STRETCH, 4);
    ASSERT_TRUE(pic->SetImage(L"halves.png", 1));
    EXPECT_FALSE(pic->SetImage(L"missing.png", 1));
    EXPECT_FALSE(pic->SetImage(L"", 1));
    EXPECT_EQ(Pixel(d, 12, 20), kRed);
    EXPECT_EQ(pic->GetImageSize().cx, 4);
    EXPECT_EQ(pic->GetImageSize().cy, 2);
}

// An opaque picture of exactly the control's size is drawn straight from its
// image and keeps no cell of its own; a see-through one of the same size still
// lets the window's background show through its cell.
TEST_F(PictureTest, AnOpaqueOneToOnePictureKeepsNoCell) {
    TestDialog d;
    ASSERT_NE(d.Open(CRect(0, 0, 100, 60)), nullptr);
    d.Add(1, CRect(0, 0, 100, 60), 0x00FF00);  // green under the picture
    auto* pic = new MPicture(&d, 7, CRect(10, 10, 14, 12));
    d.GetPaintManager().AddControl(pic, 1);
    ASSERT_TRUE(pic->SetImage(L"halves.png", 1));
    EXPECT_EQ(Pixel(d, 10, 10), kRed);
    EXPECT_EQ(Pixel(d, 13, 11), kBlue);
    EXPECT_EQ(pic->GetMemDC().bitmap, nullptr);

    ASSERT_TRUE(pic->SetImage(L"seethrough.png", 1));
    EXPECT_EQ(Pixel(d, 10, 11), kRed);
    const D::Argb blended = Pixel(d, 13, 10);
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 0x80, 2);               // half the blue
    EXPECT_NEAR(static_cast<int>((blended >> 8) & 0xFF), 0x7F, 2);        // half the green below
    EXPECT_NE(pic->GetMemDC().bitmap, nullptr);
}

}  // namespace
