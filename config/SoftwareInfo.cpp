/*
 * Reads config.xml's `software` element. ReadSoftwareName loads the file itself and walks from
 * config down to software. ReadSoftwareInfo fills a SoftwareInfo from a document whose cursor
 * already sits among config's children, entering software and leaving it again.
 */
#include "config/SoftwareInfo.h"

#include "config/XmlDocument.h"

namespace keyloft {
namespace {

// Digits only, and no more than fits: a size limit that was mistyped must not
// turn into some other limit.
std::uint64_t ParseByteCount(const std::wstring& text) {
    // At most 19 digits, so any accepted value stays below 2^64 and cannot wrap; "4096" gives
    // 4096, while "4k" or "" give 0.
    if (text.empty() || text.size() > 19) return 0;
    std::uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    return value;
}

}  // namespace

std::wstring ReadSoftwareName(const std::string& configPath) {
    XmlDocument doc;
    if (!doc.LoadFile(configPath)) return {};
    if (!doc.FindElement(L"config") || !doc.EnterElement() || !doc.FindElement(L"software")) return {};
    return doc.GetAttribute(L"name");
}

void ReadSoftwareInfo(XmlDocument& doc, SoftwareInfo& info) {
    // Reset first so that parts missing from the file come back empty, with a size limit of 0.
    info = SoftwareInfo{};
    if (!doc.FindElement(L"software")) return;
    info.name = doc.GetAttribute(L"name");
    info.version = doc.GetAttribute(L"version");
    // Paired with LeaveElement below, which puts the cursor back at config's level for the readers
    // that follow.
    doc.EnterElement();
    if (doc.FindElement(L"website")) info.website = doc.GetAttribute(L"url");
    if (doc.FindElement(L"store")) info.store = doc.GetAttribute(L"url");
    if (doc.FindElement(L"upgrade")) {
        info.upgrade = doc.GetAttribute(L"url");
        info.upgradeMaxBytes = ParseByteCount(doc.GetAttribute(L"max_bytes"));
        info.upgradeSigningKey = doc.GetAttribute(L"signing_key");
    }
    if (doc.FindElement(L"copyright")) info.notice = doc.GetAttribute(L"info");
    doc.LeaveElement();
}

}  // namespace keyloft
