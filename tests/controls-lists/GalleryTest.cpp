// One window holding every control of this family on the shipped skin, written
// to controls-lists-gallery.png for review, with the combo box's drop-down laid
// into the picture under the box. Each control must have drawn something.
#include "CPhotoFrame.h"
#include "DListBox.h"
#include "ListFixtures.h"
#include "MComboBox.h"
#include "MEdit.h"
#include "MImageList.h"
#include "MRichEdit.h"
#include "MText.h"
#include "platform/draw/Graphics.h"
#include "platform/draw/Image.h"
#include "platform/window/Window.h"

using namespace liststest;
using namespace platform;

namespace {

// Fixture for a single 720 by 440 dialog, with a helper that measures how much of a control's
// rectangle was painted at all.
class Gallery : public DialogCase {
protected:
    void SetUp() override {
        // The program directory is set before the dialog opens. The appended "/" makes the path
        // end in a separator, so the relative image names given to the controls below can be
        // joined to it.
        Manager::SetProgramDir(CString(std::filesystem::path(KEYLOFT_RUNTIME_DIR "/").wstring()));
        ASSERT_NE(dialog.Open(CRect(0, 0, 720, 440)), nullptr);
    }
    // Pixels of the control's rectangle that differ from the window background.
    int Drawn(const Gdiplus::Bitmap& frame, CRect r) {
        // Counts the pixels of r whose colour differs from the background. A control that drew
        // nothing over a uniform background gives 0.
        int n = 0;
        // Point (2, 2) lies outside the area control that starts at (8, 8), so it shows the bare
        // window background. Alpha is masked off here and in the loop, so only RGB is compared.
        const std::uint32_t back = frame.GetPixel(2, 2) & 0xFFFFFF;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if ((frame.GetPixel(x, y) & 0xFFFFFF) != back) ++n;
        return n;
    }
};

}  // namespace

// Builds the gallery, checks that every control painted, then saves one picture with the open
// drop-down pasted under the combo box.
TEST_F(Gallery, EveryControlOnTheShippedSkin) {
    auto* area = Add(new CArea(&dialog, 35, CRect(8, 8, 712, 432)));
    area->SetTransparent(70, 85, RGB(0x20, 0x28, 0x38));
    auto* title = Add(new MText(&dialog, 38, CRect(20, 14, 400, 44), L"Lists, text and edit controls"));
    title->SetFont(L"", 20, 1);
    title->EnableShadow(TRUE);
    auto* marked = Add(new MText(&dialog, 39, CRect(420, 14, 700, 44), L"Profile 2 renamed"));
    marked->SetFont(L"", 14, 0);
    marked->SetMarkText(L"2", Gdiplus::Color(0xFFED801B), 0);

    auto* profiles = Add(new DListBox(&dialog, 67, CRect(20, 56, 240, 250)));
    profiles->SetImage(L"icon//icon_circle.png", 2);
    profiles->SetEditImage(L"img_edit.png", 4);
    profiles->EnableShowEdit(TRUE);
    // Nine rows need more than the 194 pixels of height, so the list can scroll. It is put back at
    // the top, and row 1 is selected so that the selection look is in the picture.
    for (int i = 1; i <= 9; ++i) profiles->AddString((L"Profile " + std::to_wstring(i)).c_str(), i);
    profiles->SetScrollPosition(0);
    profiles->SetCurSel(1);

    // The list below only keeps the address of icons, so icons must stay alive until the paint and
    // the checks are done.
    MImageList icons;
    icons.AddImage((Manager::GetSkinDir() + L"icon/icon_keyboard.png").c_str(), 1, 1);
    icons.AddImage((Manager::GetSkinDir() + L"icon/icon_macro.png").c_str(), 2, 1);
    icons.SetDrawImgSize(24, 24);
    auto* plain = Add(new MListBox(&dialog, 68, CRect(256, 56, 456, 250)));
    plain->SetImageList(&icons);
    plain->AddString(L"Keyboard", 0);
    plain->AddString(L"Macro", 1);
    // Index -1 gives a row drawn without an icon, next to the two rows that use images 0 and 1.
    plain->AddString(L"No icon", -1);
    plain->SetCurSel(0);

    auto* combo = Add(new MComboBox(&dialog, 106, CRect(472, 56, 700, 88)));
    combo->SetImage(L"img_combobox.png", 4);
    for (const wchar_t* t : {L"Light set 1", L"Light set 2", L"Light set 3"}) combo->AddItem(t);
    combo->SetCurSel(0);

    auto* tip = Add(new MEdit(&dialog, 240, CRect(472, 196, 700, 226), L""));
    tip->SetImage(L"img_edit.png", 4);
    tip->SetTipInfo(L"Macro name");
    auto* secret = Add(new MEdit(&dialog, 241, CRect(472, 234, 580, 264), L"secret"));
    secret->SetImage(L"img_edit.png", 4);
    secret->EnablePassWord(TRUE);
    auto* digits = Add(new MEdit(&dialog, 250, CRect(592, 234, 700, 264), L"255"));
    digits->SetImage(L"img_edit.png", 4);
    digits->SetNumberOnly(TRUE);
    digits->SetAlignment(1);
    auto* button = Add(new MEdit(&dialog, 255, CRect(472, 272, 700, 302), L"10"));
    button->SetImage(L"img_edit.png", 4);
    button->SetIconImage(L"btn_record_del.png", 4);
    auto* off = Add(new MEdit(&dialog, 256, CRect(472, 310, 700, 340), L"disabled"));
    off->SetImage(L"img_edit.png", 4);
    off->SetControlEnabled(FALSE);

    auto* rich = Add(new MRichEdit(&dialog, 300, CRect(20, 262, 240, 420), L"Rich edit: several lines of text that wrap at the control's width.\r\x4E2D\x6587 text too."));
    rich->SetImage(L"img_edit.png", 4);
    auto* logon = Add(new CLogonEdit(&dialog, 301, CRect(256, 262, 456, 296), L""));
    logon->SetImage(L"img_edit.png", 4);
    logon->SetIconImage(L"icon/icon_keyboard.png", 1);
    logon->SetTipInfo(L"Logon edit");
    auto* textArea = Add(new CTextArea(&dialog, 302, CRect(256, 306, 456, 346), L"Text area"));
    textArea->SetTransparent(0, 0, RGB(0x30, 0x50, 0x90));
    textArea->SetFrame(TRUE, Gdiplus::Color(0xFF7090D0), 0);
    auto* photo = Add(new CPhotoFrame(&dialog, 303, CRect(256, 356, 356, 420)));
    photo->SetImage(L"logo_app_256.png", 1);
    photo->SetPhotoFrame(L"img_photo_frame.png", 3);
    auto* slide = Add(new CSliderPicture(&dialog, 304, CRect(366, 356, 456, 420)));
    slide->SetImage(L"logo_app_256.png", 1);
    slide->SetRun(TRUE, SLIDER_MODE_LEFT_TO_RIGHT);
    // Sixty direct timer ticks move the slide forward without waiting for real timers, so the
    // frame does not show the slide at its start.
    for (int i = 0; i < 60; ++i) slide->OnControlTimer();

    ASSERT_TRUE(Paint());
    const auto& frame = *dialog.GetPaintManager().GetLastFrame();
    // Every control must differ from the background in more than 50 pixels. The control ID on a
    // failure names the one that drew nothing.
    for (MControl* c : std::initializer_list<MControl*>{title, marked, profiles, plain, combo, tip, secret, digits,
                                                        button, off, rich, logon, textArea, photo, slide})
        EXPECT_GT(Drawn(frame, c->GetRect()), 50) << c->GetControlID();

    // The drop-down, laid into the picture where it opens (below the box).
    combo->OpenDropDown();
    ASSERT_NE(combo->GetDropDown(), nullptr);
    HWND drop = combo->GetDropDown()->GetSafeHwnd();
    // Invalidating first and then calling UpdateWindow forces a paint now, so GetWindowPixels
    // reads a drawn drop-down rather than an empty one.
    combo->GetDropDown()->GetPaintManager().Invalidate();
    UpdateWindow(drop);
    int dw = 0, dh = 0;
    const auto pixels = GetWindowPixels(drop, &dw, &dh);
    ASSERT_GT(dw, 0);
    auto picture = draw::Image::FromArgb(frame.Width(), frame.Height(), frame.Bits());
    ASSERT_TRUE(picture);
    auto dropImage = draw::Image::FromArgb(dw, dh, pixels.data());
    {
        draw::Graphics g(*picture);
        // The offsets are the box's left plus 4 and its bottom plus 2 (472 + 4 = 476, 88 + 2 =
        // 90). These are the offsets DropDownRect uses when the list opens below the box.
        g.DrawImage(*dropImage, 472 + 4, 88 + 2);
    }
    EXPECT_TRUE(picture->SavePng(L"controls-lists-gallery.png"));
}
