// What stands between the network and the program an update starts: https at
// every step, a limit on the download, and, when a signing key is configured,
// the archive's signature. Each case checks what matters in the end: whether
// anything was unpacked, asked about or started.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestCrypto.h"
#include "UpdateServiceFixture.h"

namespace keyloft {
namespace {

using test::Exists;
using test::FakeHost;
using test::ReadFile;
using test::TempDir;
using test::TestSigningKey;
using test::UpdateServiceTest;
using test::ZipEntry;


namespace fs = std::filesystem;
using Boxes = std::vector<FakeHost::Box>;

const std::string kArchive = "FirmwareUpdateTool-2.0.zip";
const std::string kProgram = "FirmwareUpdateTool-2.0.exe";
// Where the server keeps them: the firmware address is /files/fw/.
const std::string kServedArchive = "fw/" + kArchive;

// Bytes that deflate cannot shrink, so an archive holding them is as large.
std::string Noise(std::size_t size) {
    std::string data(size, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return data;
}

// The outcome of one firmware-tool install.
struct Outcome {
    Boxes boxes;
    bool programUnpacked = false;
    bool archiveLeft = false;
    bool started = false;
};

class UpdateSafety : public UpdateServiceTest {
protected:
    Outcome InstallFirmwareTool(const UpdateSettings& settings, bool asked) {
        TempDir data;
        UpdateSettings s = settings;
        s.dataDirectory = Utf8ToWide(data.path() + "/");
        FakeHost host;
        Service service(host, releases_);
        service.SetSettings(s);
        if (asked) service.AskedByUser(kInstallFirmwareTool);
        service.InstallFirmwareTool();
        const std::string work = data.path() + "/temp/";
        return {host.boxes, Exists(work + kProgram), Exists(work + kArchive), !host.opened.empty()};
    }
};

// An update fetched through plain http at any step is never unpacked or
// started; the plain server holds the same update and is never even asked.
TEST_F(UpdateSafety, NothingComesOverPlainHttp) {
    ServePlain("fw/version", "2.0");
    ASSERT_TRUE(test::WriteZip(*plainRoot_ / kServedArchive, {{kProgram, "tool"}}));
    Serve("fw/version", "2.0");
    ServeArchive(kServedArchive, {{kProgram, "tool"}});
    const std::string plainFolder = WideToUtf8(plain_->Url("/files/fw/"));
    struct Case {
        const char* what;
        std::wstring address;
        std::string redirected;  // the file on the https server that redirects to http
    };
    const Case cases[] = {
        {"http address in the configuration", plain_->Url("/files/fw/"), ""},
        {"version redirected from https to http", server_->Url("/files/fw/"), "version"},
        {"archive redirected from https to http", server_->Url("/files/fw/"), kArchive},
    };
    for (const Case& c : cases) {
        for (bool asked : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (asked ? ", asked for" : ""));
            fs::remove(*root_ / "fw/version.location");
            fs::remove(*root_ / (kServedArchive + ".location"));
            if (!c.redirected.empty())
                Serve("fw/" + c.redirected + ".location", plainFolder + c.redirected);
            UpdateSettings settings = settings_;
            settings.firmwareAddress = c.address;

            Outcome o = InstallFirmwareTool(settings, asked);

            EXPECT_FALSE(o.programUnpacked);
            EXPECT_FALSE(o.archiveLeft);
            EXPECT_FALSE(o.started);
            EXPECT_EQ(o.boxes, (asked ? Boxes{{904, 157, 0}} : Boxes{}));
        }
    }
    EXPECT_TRUE(plain_->RequestedPaths().empty()) << "the plain server was asked";
}

TEST_F(UpdateSafety, AnArchiveOverTheLimitIsStoppedAndNothingIsUnpacked) {
    Serve("fw/version", "2.0");
    ServeArchive(kServedArchive, {{kProgram, Noise(30000)}});
    UpdateSettings settings = settings_;
    settings.maxDownloadBytes = 20000;
    for (bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "asked for" : "by itself");
        Outcome o = InstallFirmwareTool(settings, asked);
        EXPECT_FALSE(o.programUnpacked);
        EXPECT_FALSE(o.archiveLeft);
        EXPECT_FALSE(o.started);
        EXPECT_EQ(o.boxes, (asked ? Boxes{{905, 157, 0}} : Boxes{}));
    }
    // The same archive under a limit it fits is installed as usual.
    settings.maxDownloadBytes = 40000;
    Outcome o = InstallFirmwareTool(settings, false);
    EXPECT_TRUE(o.started);
}

// With a signing key configured, the archive is unpacked only when the
// signature beside it verifies; otherwise it is deleted unopened and the user
// is told, even for an update that nobody asked for.
TEST_F(UpdateSafety, ASigningKeyAdmitsOnlyArchivesSignedWithIt) {
    TestSigningKey key;
    TestSigningKey other;
    ASSERT_TRUE(key.Valid() && other.Valid());
    Serve("fw/version", "2.0");
    ServeArchive(kServedArchive, {{kProgram, "tool"}, {"lib/helper.so", "x"}});
    const std::string archive = ReadFile(*root_ / kServedArchive);
    const std::string good = key.Sign(archive);
    ASSERT_EQ(good.size(), 64u);
    const std::string keyText = key.PublicKeyBase64();
    const std::string shortKey = test::Base64(std::string(31, '\x01'));
    struct Case {
        const char* what;
        std::string configuredKey;
        std::optional<std::string> signature;  // nullopt: none on the server
        bool installed;
        bool redirected = false;               // the signature's address redirects to it
    };
    const Case cases[] = {
        {"good signature", keyText, good, true},
        {"good signature, key with spaces around", " " + keyText + "\n", good, true},
        {"good signature behind a redirect", keyText, good, true, true},
        {"no key configured, no signature", "", std::nullopt, true},
        {"signature of other bytes", keyText, key.Sign(archive + "x"), false},
        {"signature by another key", keyText, other.Sign(archive), false},
        {"one bit of the signature changed", keyText, std::string(good).replace(10, 1, 1, good[10] ^ 1), false},
        {"no signature on the server", keyText, std::nullopt, false},
        {"signature cut short", keyText, good.substr(0, 63), false},
        {"signature with a byte more", keyText, good + '\0', false},
        {"empty signature", keyText, "", false},
        {"a page instead of a signature", keyText, std::string(5000, 's'), false},
        {"configured key is not base64", "not a key", good, false},
        {"configured key has 31 bytes", shortKey, good, false},
    };
    const std::string signaturePath = kServedArchive + ".sig";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(*root_ / signaturePath);
        fs::remove(*root_ / (signaturePath + ".location"));
        if (c.signature) Serve(c.redirected ? "fw/moved.sig" : signaturePath, *c.signature);
        if (c.redirected) Serve(signaturePath + ".location", "/redirect/files/fw/moved.sig");
        UpdateSettings settings = settings_;
        settings.signingKey = Utf8ToWide(c.configuredKey);
        const std::size_t requestsBefore = server_->RequestedPaths().size();

        Outcome o = InstallFirmwareTool(settings, false);

        EXPECT_EQ(o.started, c.installed);
        EXPECT_EQ(o.programUnpacked, c.installed);
        EXPECT_FALSE(o.archiveLeft);
        EXPECT_EQ(o.boxes, (c.installed ? Boxes{{191, 192, 4}} : Boxes{{903, 157, 0}}));
        if (c.configuredKey.empty()) {
            const std::vector<std::string> paths = server_->RequestedPaths();
            for (std::size_t i = requestsBefore; i < paths.size(); ++i)
                EXPECT_EQ(paths[i].find(".sig"), std::string::npos) << "asked for a signature without a key";
        }
    }
}

// A program of the same name left in the work folder by an earlier download is
// not taken for the new archive's, which lacks it, though that archive is
// properly signed.
TEST_F(UpdateSafety, AProgramLeftFromAnEarlierDownloadIsNotStarted) {
    TestSigningKey key;
    Serve("fw/version", "2.0");
    ServeArchive(kServedArchive, {{"readme.txt", "no tool"}});
    Serve(kServedArchive + ".sig", key.Sign(ReadFile(*root_ / kServedArchive)));
    TempDir data;
    fs::create_directories(data.path() + "/temp");
    test::WriteFile(data.path() + "/temp/" + kProgram, "#!/bin/sh\necho left over\n");
    UpdateSettings settings = settings_;
    settings.dataDirectory = Utf8ToWide(data.path());
    settings.signingKey = Utf8ToWide(key.PublicKeyBase64());
    FakeHost host;
    Service service(host, releases_);
    service.SetSettings(settings);
    service.AskedByUser(kInstallFirmwareTool);

    service.InstallFirmwareTool();

    EXPECT_TRUE(host.opened.empty());
    EXPECT_EQ(host.boxes, (Boxes{{906, 157, 0}}));
    EXPECT_EQ(ReadFile(data.path() + "/temp/readme.txt"), "no tool");
}

}  // namespace
}  // namespace keyloft
