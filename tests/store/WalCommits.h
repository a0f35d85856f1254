// Counts the transactions committed into a database's write-ahead log since
// it was last reset: every commit ends with one frame that carries the
// database size, so those frames of the log's current generation (the salts
// of the log header) are the commits. Tests use it to show that a group of
// writes is one transaction; it stays exact while the log is not checkpointed
// (a few hundred pages of writes).
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace keyloft::testing {

inline int WalCommits(const std::string& dbPath) {
    std::ifstream in(dbPath + "-wal", std::ios::binary);
    const std::string wal((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto be32 = [&wal](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = at; i < at + 4; ++i) v = (v << 8) | static_cast<unsigned char>(wal[i]);
        return v;
    };
    constexpr std::size_t kHeader = 32, kFrameHeader = 24;
    if (wal.size() < kHeader) return 0;
    const std::uint32_t pageSize = be32(8);
    const std::uint32_t salt1 = be32(16), salt2 = be32(20);
    int commits = 0;
    for (std::size_t at = kHeader; at + kFrameHeader + pageSize <= wal.size(); at += kFrameHeader + pageSize) {
        if (be32(at + 8) != salt1 || be32(at + 12) != salt2) break;  // an older generation's frame
        if (be32(at + 4) != 0) ++commits;
    }
    return commits;
}

}  // namespace keyloft::testing
