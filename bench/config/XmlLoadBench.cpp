// Loading and walking the shipped K1 layout (every key and every attribute the
// program reads) with XmlDocument, and for comparison with pugixml and libxml2.
// Each iteration reads the file from disk, as the program does.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <pugixml.hpp>
#include <string>

#include "config/XmlDocument.h"

namespace {

// Built from the KEYLOFT_SOURCE_DIR compile definition, so the benchmark reads the layout from the
// source tree and not from an installed copy.
const std::string kLayout = std::string(KEYLOFT_SOURCE_DIR) + "/data/layouts/K1.xml";
// Must hold the same seven names in the same order as kKeyAttributesNarrow, so that all three
// parsers read identical attributes.
const wchar_t* const kKeyAttributes[] = {L"code", L"name", L"desc", L"key_index", L"fnlayer_disable",
                                         L"row_col", L"rect"};
const char* const kKeyAttributesNarrow[] = {"code", "name", "desc", "key_index", "fnlayer_disable",
                                            "row_col", "rect"};

void BM_XmlDocument(benchmark::State& state) {
    for (auto _ : state) {
        keyloft::XmlDocument doc;
        if (!doc.LoadFile(kLayout)) state.SkipWithError("load failed");
        std::size_t total = 0;
        // Cursor walk: find an element at the current level, then enter it. LeaveElement at 36
        // must come before "Keyboard" is looked for, so that the search runs among device.info's
        // children and not inside light.
        doc.FindElement(L"device.info");
        doc.EnterElement();
        if (doc.FindElement(L"light")) {
            doc.EnterElement();
            while (doc.FindElement(L"info")) total += doc.GetAttribute(L"name").size();
            doc.LeaveElement();
        }
        doc.FindElement(L"Keyboard");
        doc.EnterElement();
        doc.FindElement(L"KeyItems");
        doc.EnterElement();
        while (doc.FindElement(L"key")) {
            for (const wchar_t* a : kKeyAttributes) total += doc.GetAttribute(a).size();
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_XmlDocument);

void BM_Pugixml(benchmark::State& state) {
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_file(kLayout.c_str())) state.SkipWithError("load failed");
        std::size_t total = 0;
        pugi::xml_node root = doc.child("device.info");
        // pugixml returns an empty node for a missing child, with no children, and an empty value
        // for a missing attribute. A missing section or attribute therefore adds 0 instead of
        // failing.
        for (pugi::xml_node info : root.child("light").children("info")) total += std::strlen(info.attribute("name").value());
        for (pugi::xml_node key : root.child("Keyboard").child("KeyItems").children("key")) {
            for (const char* a : kKeyAttributesNarrow) total += std::strlen(key.attribute(a).value());
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_Pugixml);

// Returns the first element child whose name matches exactly. A null parent or no match gives
// nullptr, so the nested call at 88 needs no separate checks.
const xmlNode* Child(const xmlNode* parent, const char* name) {
    for (const xmlNode* n = parent ? parent->children : nullptr; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(n->name), name) == 0) return n;
    }
    return nullptr;
}

void BM_Libxml2(benchmark::State& state) {
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadFile(kLayout.c_str(), nullptr, XML_PARSE_NONET);
        if (!doc) {
            state.SkipWithError("load failed");
            // Leaving the loop keeps the walk and xmlFreeDoc from running on a null document.
            break;
        }
        std::size_t total = 0;
        const xmlNode* root = xmlDocGetRootElement(doc);
        const xmlNode* light = Child(root, "light");
        for (const xmlNode* n = light ? light->children : nullptr; n; n = n->next) {
            // Text and whitespace nodes between elements are skipped. Here every element child of
            // light is read, not only those named info.
            if (n->type != XML_ELEMENT_NODE) continue;
            // xmlGetProp returns a newly allocated copy, so this side pays one allocation and one
            // xmlFree per attribute read.
            xmlChar* v = xmlGetProp(n, BAD_CAST "name");
            if (v) total += std::strlen(reinterpret_cast<char*>(v));
            xmlFree(v);
        }
        const xmlNode* items = Child(Child(root, "Keyboard"), "KeyItems");
        for (const xmlNode* n = items ? items->children : nullptr; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE) continue;
            for (const char* a : kKeyAttributesNarrow) {
                xmlChar* v = xmlGetProp(n, BAD_CAST a);
                if (v) total += std::strlen(reinterpret_cast<char*>(v));
                xmlFree(v);
            }
        }
        xmlFreeDoc(doc);
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_Libxml2);

// A hostile file: 80,000 start tags followed by 80,000 end tags that match none
// of them (560 KB), read from disk as an import reads it.
void BM_StrayEndTags(benchmark::State& state) {
    const int tags = static_cast<int>(state.range(0));
    std::string text;
    // 80,000 × "<a>" (3 bytes) plus 80,000 × "</b>" (4 bytes) gives 240,000 + 320,000 = 560,000
    // bytes.
    for (int i = 0; i < tags; ++i) text += "<a>";
    for (int i = 0; i < tags; ++i) text += "</b>";
    // The process id in the name keeps simultaneous runs from writing to the same file.
    const std::string path = "/tmp/keyloft-bench-stray-" + std::to_string(::getpid()) + ".xml";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    for (auto _ : state) {
        keyloft::XmlDocument doc;
        // Here success is the error: a load that succeeds means the mismatched tags were accepted.
        if (doc.LoadFile(path)) state.SkipWithError("a broken file loaded");
        benchmark::DoNotOptimize(doc.Text().size());
    }
    std::remove(path.c_str());
    // Each iteration reads the whole file, so the reported throughput is iterations × 560,000
    // bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_StrayEndTags)->Arg(80000)->Unit(benchmark::kMillisecond);

}  // namespace
