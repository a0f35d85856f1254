// How XmlDocument recovers from end tags that do not match, and that doing so
// stays linear in the size of the text (imports read files of up to 8 MiB on
// the interface thread).
#include <gtest/gtest.h>

#include <string>

#include "config/XmlDocument.h"

namespace keyloft {
namespace {

// The element tree at and below the cursor's level, as "name(child,child)".
std::wstring Outline(XmlDocument& doc) {
    std::wstring out;
    while (doc.FindNextElement()) {
        if (!out.empty()) out += L',';
        out += doc.GetTagName();
        doc.EnterElement();
        const std::wstring inner = Outline(doc);
        doc.LeaveElement();
        if (!inner.empty()) out += L'(' + inner + L')';
    }
    return out;
}

struct RecoveryCase {
    const wchar_t* text;
    const wchar_t* outline;
    bool wellFormed;
};

class XmlDocumentRecovery : public ::testing::TestWithParam<RecoveryCase> {};

TEST_P(XmlDocumentRecovery, TreeAfterParsing) {
    XmlDocument doc;
    doc.SetText(GetParam().text);
    EXPECT_EQ(doc.IsWellFormed(), GetParam().wellFormed);
    EXPECT_EQ(Outline(doc), GetParam().outline);
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlDocumentRecovery, ::testing::Values(
    // An end tag closes the innermost open element of its name.
    RecoveryCase{L"<a><a><b/></a></a>", L"a(a(b))", true},
    RecoveryCase{L"<a><a><b></a><c/></a>", L"a(a(b),c)", false},
    // A lone end tag changes nothing about the open elements.
    RecoveryCase{L"<a><b></x></b></a>", L"a(b)", false},
    RecoveryCase{L"<r><a><b></z></a></r>", L"r(a(b))", false},
    // Elements above the match lose their end, and their children move up.
    RecoveryCase{L"<r><a><b><c/></b><d><e/></r>", L"r(a,b(c),d,e)", false},
    // After an element was closed, its name no longer matches.
    RecoveryCase{L"<r><a></a></a></r>", L"r(a)", false},
    RecoveryCase{L"<r><a><a></a></a></a></r>", L"r(a(a))", false},
    // Names match by their whole text.
    RecoveryCase{L"<r><ab><a></ab></r>", L"r(ab(a))", false},
    // Open at the end: everything is closed without an end.
    RecoveryCase{L"<a><b><c>", L"a,b,c", false}));

// Many open elements, then as many end tags that match none of them (the shape
// that once made each end tag search the whole stack again; its cost is measured
// by the parser benchmark): every element is kept, each one a root.
TEST(XmlDocumentRecovery, ManyStrayEndTagsLeaveEveryElement) {
    constexpr int kTags = 40000;  // 280 KB of text
    std::wstring text;
    for (int i = 0; i < kTags; ++i) text += L"<a>";
    for (int i = 0; i < kTags; ++i) text += L"</b>";
    XmlDocument doc;
    doc.SetText(text);
    EXPECT_FALSE(doc.IsWellFormed());
    int roots = 0;
    while (doc.FindElement(L"a")) ++roots;
    EXPECT_EQ(roots, kTags);
}

}  // namespace
}  // namespace keyloft
