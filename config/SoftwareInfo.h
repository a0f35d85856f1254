// The `software` element of config.xml: the program's name, version and addresses.
#pragma once

#include <cstdint>
#include <string>

namespace keyloft {

class XmlDocument;

struct SoftwareInfo {
    std::wstring name;
    std::wstring version;     // shown as "Ver: %s", compared by the update check
    std::wstring website;     // opened by the website button
    std::wstring store;       // kept; nothing opens it
    std::wstring upgrade;     // address of the update information
    std::wstring notice;      // `info` of `copyright`: the home page's notice label
    // Further attributes of `upgrade`, both optional:
    //   max_bytes    the longest update download accepted, in bytes (decimal
    //                digits only); 0 here when missing or not such a number,
    //                and the update then keeps its own limit (256 MiB);
    //   signing_key  the Ed25519 public key that update archives must be
    //                signed with: its 32 raw bytes in base64. When given, an
    //                archive is installed only with a valid signature served
    //                beside it (its address + ".sig", the 64 raw bytes).
    std::uint64_t upgradeMaxBytes = 0;
    std::wstring upgradeSigningKey;
};

// Start-up: the `name` of config/software in the given config.xml, searched afresh;
// empty when the file is missing, not well-formed or has no such element.
std::wstring ReadSoftwareName(const std::string& configPath);

// Reads `software` at the cursor's level of `doc` (the children of `config`),
// searching after the current position as every reader of config.xml does: its
// children are looked for in the order website, store, upgrade, copyright, so one
// listed out of that order is not found. Missing parts stay empty.
void ReadSoftwareInfo(XmlDocument& doc, SoftwareInfo& info);

}  // namespace keyloft
