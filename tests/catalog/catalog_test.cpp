// The catalog page's rules (escaping, UTF-8, percent-encoding, links, the
// envelope and its encoding) and the page made of traces read with
// LoadTrace. The page's script is tested in a browser by
// scripts/stages/35-catalog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "catalog_page.h"
#include "utf8.h"
#include "catalog_rows.h"
#include "trace_fixture.h"

namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

TEST(CatalogText, EscapeHtmlEscapesMarkupAndQuotes) {
    const TextCase cases[] = {
        {"TR1A.DAT", "TR1A.DAT"},
        {"<script>&amp;", "&lt;script&gt;&amp;amp;"},
        {"say \"hi\" & 'bye'", "say &quot;hi&quot; &amp; &#39;bye&#39;"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeHtml(c.input), c.expected) << c.input;
}

TEST(CatalogText, ValidUtf8ReplacesEachBadByte) {
    const std::string replacement = "\xEF\xBF\xBD";
    const TextCase cases[] = {
        {"plain", "plain"},
        {"\xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xBC \xE2\x82\xAC \xF0\x9F\x98\x80"},  // two to four bytes
        {"TR\xFF" "1.DAT", "TR" + replacement + "1.DAT"},             // Latin-1 byte
        {"end\xC3", "end" + replacement},                                // cut sequence
        {"\xC0\xAF", replacement + replacement},                         // overlong "/"
        {"\xED\xA0\x80", replacement + replacement + replacement},       // surrogate
        {"\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},  // past U+10FFFF
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(ValidUtf8(c.input), c.expected) << c.input;
}

TEST(CatalogText, PercentEncodeKeepsOnlyUnreservedAndSlash) {
    const TextCase cases[] = {
        {"day1/TR1A.DAT", "day1/TR1A.DAT"},
        {"A-z_0.9~", "A-z_0.9~"},
        {"shot 1#2?x=%", "shot%201%232%3Fx%3D%25"},
        {"TR:1.DAT", "TR%3A1.DAT"},  // relative, a colon would start a scheme
        {"\xFF\xC3\xA9", "%FF%C3%A9"},  // raw bytes, UTF-8 or not
        {"a\\b", "a%5Cb"},
    };
    for (const auto& c : cases) EXPECT_EQ(PercentEncode(c.input), c.expected) << c.input;
}

TEST(CatalogText, LinksAreRelativeBelowThePageElseFileUrls) {
    struct Case {
        std::string folder;
        std::string file;
        std::string href;
    };
    const Case cases[] = {
        {"/data/pages", "/data/pages/TR1A.DAT", "TR1A.DAT"},
        {"/data/pages/", "/data/pages/2020/jan/TR1A.DAT", "2020/jan/TR1A.DAT"},
        {"/", "/TR1A.DAT", "TR1A.DAT"},
        {"/data/pages", "/data/TR1A.DAT", "file:///data/TR1A.DAT"},
        {"/data/pages", "/data/pages2/TR1A.DAT", "file:///data/pages2/TR1A.DAT"},  // not below it
        {"/data/pages", "/data/pages", "file:///data/pages"},
        {"/data/pages", "/data/pages/a b/\xFF#1.DAT", "a%20b/%FF%231.DAT"},
        {"/home/u", "/mnt/share/x y.DAT", "file:///mnt/share/x%20y.DAT"},
        {"/data", "C:/scope/TR1A.DAT", "file:///C:/scope/TR1A.DAT"},  // a drive's colon stays
    };
    for (const auto& c : cases) EXPECT_EQ(LinkHref(c.folder, c.file), c.href) << c.folder << " " << c.file;
}

TEST(CatalogEnvelope, EncodedLowThenHighOfEachColumnInTheSampleWidth) {
    // 01 02 FF FE 00 07 01 2C: groups of 13 bits 32, 6143, 8122, 3, 2283 (the last
    // 7 bits filled up with 6 zeros), each as 91 * first + second digit.
    const Envelope envelope{{0x0102, 7}, {0xFFFE, 300}};
    EXPECT_EQ(EncodeEnvelope(envelope, 2), "!DEh{7#9*Z");
    EXPECT_EQ(EncodeEnvelope(Envelope{{1}, {255}}, 1), "!crj");  // 01 FF
    EXPECT_EQ(EncodeEnvelope(Envelope{}, 1), "");
}

// The digits: printable ASCII from "!" to "~" without the two quotes and
// "&", which end or escape in an attribute value.
std::string EnvelopeDigits() {
    std::string digits;
    for (char c = '!'; c <= '~'; ++c) {
        if (c != '"' && c != '&' && c != '\'') digits += c;
    }
    return digits;
}

// The envelope back from its text as the page's script reads it: two
// digits a group of 13 bits, then the levels in 8 * sampleWidth bits each,
// in pairs of low and high (the 0 bits that fill the last group make no pair).
Envelope DecodedEnvelope(const std::string& text, int sampleWidth) {
    const std::string digits = EnvelopeDigits();
    std::vector<bool> bits;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const std::size_t group = digits.find(text[i]) * digits.size() + digits.find(text[i + 1]);
        for (int b = 12; b >= 0; --b) bits.push_back((group >> b & 1) != 0);
    }
    const std::size_t width = 8 * static_cast<std::size_t>(sampleWidth);
    std::vector<std::uint16_t> levels;
    for (std::size_t at = 0; at + width <= bits.size(); at += width) {
        unsigned level = 0;
        for (std::size_t b = at; b < at + width; ++b) level = level << 1 | (bits[b] ? 1u : 0u);
        levels.push_back(static_cast<std::uint16_t>(level));
    }
    Envelope envelope;
    for (std::size_t i = 0; i + 1 < levels.size(); i += 2) {
        envelope.low.push_back(levels[i]);
        envelope.high.push_back(levels[i + 1]);
    }
    return envelope;
}

// Every envelope comes back exact from no more characters than its bits
// need, each a digit: the edge levels, odd numbers of columns (the last
// group part filled), 13 columns (no fill) and a spike of one sample.
TEST(CatalogEnvelope, EncodingRoundTripsInPrintableDigits) {
    struct Case {
        const char* name;
        Envelope envelope;
        int width;
    };
    std::mt19937 random(3);
    const auto randomEnvelope = [&](std::size_t columns, unsigned levels) {
        Envelope envelope;
        for (std::size_t c = 0; c < columns; ++c) {
            const auto a = static_cast<std::uint16_t>(random() % levels);
            const auto b = static_cast<std::uint16_t>(random() % levels);
            envelope.low.push_back(std::min(a, b));
            envelope.high.push_back(std::max(a, b));
        }
        return envelope;
    };
    std::vector<std::uint16_t> flatWords(60000, 30000);
    flatWords[12345] = 65535;
    std::vector<std::uint16_t> flatBytes(2999, 128);
    flatBytes[2998] = 0;
    const Case cases[] = {
        {"bytes 0 and 255", {{0, 255, 0}, {255, 255, 0}}, 1},
        {"words 0, 255 and 65535", {{0, 255, 65535}, {65535, 256, 65535}}, 2},
        {"one column of bytes", {{7}, {9}}, 1},
        {"one column of words", {{0}, {65535}}, 2},
        {"13 columns of bytes", randomEnvelope(13, 256), 1},
        {"999 columns of bytes", randomEnvelope(999, 256), 1},
        {"1000 columns of bytes", randomEnvelope(1000, 256), 1},
        {"999 columns of words", randomEnvelope(999, 65536), 2},
        {"1000 columns of words", randomEnvelope(1000, 65536), 2},
        {"a word spike", MakeEnvelope(flatWords), 2},
        {"a byte dip at the end", MakeEnvelope(flatBytes), 1},
    };
    for (const Case& c : cases) {
        const std::string text = EncodeEnvelope(c.envelope, c.width);
        const std::size_t bits = c.envelope.low.size() * 2 * 8 * static_cast<std::size_t>(c.width);
        EXPECT_EQ(text.size(), 2 * ((bits + 12) / 13)) << c.name;
        EXPECT_EQ(text.find_first_not_of(EnvelopeDigits()), std::string::npos) << c.name;
        const Envelope decoded = DecodedEnvelope(text, c.width);
        EXPECT_EQ(decoded.low, c.envelope.low) << c.name;
        EXPECT_EQ(decoded.high, c.envelope.high) << c.name;
    }
    EXPECT_EQ(DecodedEnvelope(EncodeEnvelope(MakeEnvelope(flatWords), 2), 2).high[12345 / 60], 65535);
    EXPECT_EQ(DecodedEnvelope(EncodeEnvelope(MakeEnvelope(flatBytes), 1), 1).low.back(), 0);
}

// Checks that every column holds the extremes of its samples, each sample
// in exactly one column, in order.
void ExpectEnvelopeOf(const std::vector<std::uint16_t>& samples, const Envelope& envelope, std::size_t columns) {
    ASSERT_EQ(envelope.low.size(), columns);
    ASSERT_EQ(envelope.high.size(), columns);
    const std::size_t n = samples.size();
    for (std::size_t c = 0; c < columns; ++c) {
        const auto first = samples.begin() + static_cast<std::ptrdiff_t>(c * n / columns);
        const auto end = samples.begin() + static_cast<std::ptrdiff_t>((c + 1) * n / columns);
        ASSERT_LT(first, end) << "column " << c << " is empty";
        EXPECT_EQ(envelope.low[c], *std::min_element(first, end)) << "column " << c;
        EXPECT_EQ(envelope.high[c], *std::max_element(first, end)) << "column " << c;
    }
}

TEST(CatalogEnvelope, AtMostAThousandColumnsCoveringEverySample) {
    std::mt19937 random(7);
    for (const std::size_t n : {0u, 1u, 999u, 1000u, 1001u, 2999u, 60000u}) {
        std::vector<std::uint16_t> samples(n);
        for (auto& s : samples) s = static_cast<std::uint16_t>(random() & 0xFFFF);
        ExpectEnvelopeOf(samples, MakeEnvelope(samples), std::min<std::size_t>(n, 1000));
    }
    std::vector<std::uint16_t> few{5, 9, 1, 7};
    ExpectEnvelopeOf(few, MakeEnvelope(few, 3), 3);
}

// A flat trace whose one sample differs keeps that sample in its column,
// wherever it lies: a plain decimation would show a flat line.
TEST(CatalogEnvelope, OneDifferingSampleStays) {
    for (const std::size_t at : {0u, 1u, 59u, 30001u, 59999u}) {
        for (const std::uint16_t level : {std::uint16_t{255}, std::uint16_t{0}}) {
            std::vector<std::uint16_t> samples(60000, 128);
            samples[at] = level;
            const Envelope envelope = MakeEnvelope(samples);
            const std::size_t column = at / 60;
            EXPECT_EQ(level > 128 ? envelope.high[column] : envelope.low[column], level) << at;
            EXPECT_EQ(std::count(envelope.high.begin(), envelope.high.end(), 128) +
                          std::count(envelope.low.begin(), envelope.low.end(), 128),
                      1999)
                << at;
        }
    }
}

// Traces on disk, read as the page's callers read them.
class CatalogPageTest : public ::testing::Test {
protected:
    CatalogRow Row(const std::string& name, const fixture::Bytes& image) {
        const auto path = dir_ / name;
        fixture::WriteFile(path, image);
        const LoadedTrace trace = LoadTrace({.path = path.string()});
        EXPECT_TRUE(trace.ok()) << name;
        return fixture::RowOf(trace, path.string());
    }
    std::string Page(const std::vector<CatalogRow>& rows, const std::vector<CatalogFailure>& failures = {}) {
        std::string page;
        EXPECT_TRUE(CatalogPage(dir_.path().string(), rows, failures, page));
        return page;
    }
    fixture::TempDir dir_;
};

// A row's envelope, taken from the samples where they lie in the file (a
// word high byte first), holds the extremes of their levels, the levels
// either side of a word's top bit among them. A row used again for a
// shorter trace holds only that trace's header and columns.
TEST_F(CatalogPageTest, RowEnvelopesOfByteAndWordSamples) {
    struct Case {
        bool words;
        std::size_t count;
    };
    std::mt19937 random(3);
    CatalogRow reused;
    // Columns of 29 and 30, 8 and 9 words; of 58, 16 and 17, fewer than 16, one byte.
    for (const Case c : {Case{true, 29500}, Case{true, 8500}, Case{false, 58000}, Case{false, 16900},
                         Case{false, 15000}, Case{false, 600}}) {
        const unsigned top = c.words ? 0xFFFF : 0xFF;
        std::vector<std::uint16_t> levels(c.count);
        for (auto& level : levels) level = static_cast<std::uint16_t>(random() & top);
        for (const unsigned edge : {0x0000u, 0x00FFu, 0x7FFFu, 0x8000u, 0xFFFFu})
            levels[random() % c.count] = static_cast<std::uint16_t>(edge & top);
        fixture::Bytes samples;
        for (const std::uint16_t level : levels) {
            if (c.words) samples.push_back(static_cast<unsigned char>(level >> 8));
            samples.push_back(static_cast<unsigned char>(level & 0xFF));
        }
        const std::string header = fixture::TraceHeader("VKT320", static_cast<std::int32_t>(c.count), c.words);
        const CatalogRow row = Row("TR1A.DAT", fixture::Trace(header, samples));
        ExpectEnvelopeOf(levels, row.envelope, std::min<std::size_t>(c.count, 1000));
        ASSERT_TRUE(CatalogRowOf(LoadTrace({.path = (dir_ / "TR1A.DAT").string()}), reused));
        EXPECT_EQ(reused.header, row.header);
        EXPECT_EQ(reused.envelope.low, row.envelope.low);
        EXPECT_EQ(reused.envelope.high, row.envelope.high);
    }
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(CatalogPageTest, RowsFailuresEscapedAndSelfContained) {
    fixture::HeaderFields fields;
    fields.model = "VKT340";
    fields.samples = 6;  // the file holds 4: short
    const std::vector<CatalogRow> rows = {
        Row("TR1A.DAT", fixture::Trace(fixture::TraceHeader(), {0, 127, 128, 255})),
        Row("<b>&\xFF.DAT", fixture::Trace(fixture::TraceHeader(fields), {1, 2, 3, 4})),
        Row("TR2B.DAT", fixture::Trace(fixture::TraceHeader("VKT320", 2, true), {0x12, 0x34, 0xFF, 0xFF})),
        // A CR, a C0 and a C1 control, DEL, a tab and a noncharacter, which HTML text cannot hold.
        Row("c\r\x01\xC2\x85\x7F\t\xEF\xBF\xBE\xC3\xBC.DAT", fixture::Trace(fixture::TraceHeader(), {5, 6, 7, 8})),
    };
    const std::string page = Page(rows, {{"bad/<i>.DAT", "File Header Error: \"x\" & more"}});

    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">"));
    EXPECT_EQ(ValidUtf8(page), page);
    EXPECT_EQ(Count(page, "<tr data-envelope="), 4u);
    // The failures, which the page shows first (the browser's test sees where).
    ASSERT_NE(page.find("<section id=\"failures\">"), std::string::npos);
    EXPECT_NE(page.find("<code>bad/&lt;i&gt;.DAT</code>: File Header Error: &quot;x&quot; &amp; more"),
              std::string::npos);
    // Names escaped, with U+FFFD for the byte that is not UTF-8; the link
    // keeps the raw byte, percent-encoded, relative to the page's folder.
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;&amp;\xEF\xBF\xBD.DAT</a>"), std::string::npos);
    EXPECT_NE(page.find("href=\"%3Cb%3E%26%FF.DAT\""), std::string::npos);
    const std::string replaced = "\xEF\xBF\xBD";
    EXPECT_NE(page.find("/c" + replaced + replaced + replaced + replaced + replaced + replaced + "\xC3\xBC.DAT</a>"),
              std::string::npos);
    EXPECT_EQ(page.find_first_of(std::string("\r\x01\x7F\0", 4)), std::string::npos);
    EXPECT_NE(page.find("<td>4<span class=\"short\" title=\"the file ends early\"> short</span>"),
              std::string::npos);
    EXPECT_EQ(Count(page, "class=\"short\""), 1u);
    // Each row's envelope: byte samples in 8 bits (00 00 7F 7F 80 80 FF FF),
    // word samples in 16 (12 34 12 34 FF FF FF FF).
    EXPECT_NE(page.find("<tr data-envelope=\"!!)Z}A:a~!\"><td><a href=\"TR1A.DAT\">"), std::string::npos);
    EXPECT_NE(page.find("<tr data-envelope=\"*HQmnU~#~!\"><td><a href=\"TR2B.DAT\">"), std::string::npos);
    // Nothing the browser would fetch: no script, style or font from elsewhere.
    for (const char* fetching : {"src=", "@import", "url(", "<link rel=\"stylesheet\"", "//fonts"})
        EXPECT_EQ(page.find(fetching), std::string::npos) << fetching;
    EXPECT_EQ(Count(page, "<script>"), 1u);
}

TEST_F(CatalogPageTest, AsciiLinkOnlyWhereTheAscIsThere) {
    const fixture::Bytes image = fixture::Trace(fixture::TraceHeader(), {0, 1, 2, 3});
    fixture::WriteFile(dir_ / "TR1A.ASC", fixture::ToBytes("made before"));
    const std::string page = Page({Row("TR1A.DAT", image), Row("TR2A.DAT", image)});
    EXPECT_NE(page.find("<a href=\"TR1A.DAT\">"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"TR1A.ASC\">.ASC</a>"), std::string::npos);
    EXPECT_EQ(page.find("TR2A.ASC"), std::string::npos);
}

TEST_F(CatalogPageTest, NoTracesNoFailures) {
    const std::string page = Page({});
    EXPECT_NE(page.find("<h1>0 traces</h1>"), std::string::npos);
    EXPECT_EQ(page.find("id=\"failures\""), std::string::npos);
    EXPECT_TRUE(page.ends_with("</html>\n"));
}

// The size that matters: 1,000 of the longest traces (60000 bytes) make a
// page of at most 5 MiB, of byte samples and of word samples.
TEST_F(CatalogPageTest, AThousandLongestTracesWithinFiveMiB) {
    for (const bool words : {false, true}) {
        std::mt19937 random(1);
        std::vector<CatalogRow> rows;
        const std::size_t width = words ? 2 : 1;
        const auto samples = static_cast<std::int32_t>((60000 - fixture::TraceHeader("VKT320", 10000, words).size()) / width);
        const std::string header = fixture::TraceHeader("VKT320", samples, words);
        fixture::Bytes data(60000 - header.size());
        for (int i = 0; i < 1000; ++i) {
            for (auto& s : data) s = static_cast<unsigned char>(random());
            rows.push_back(Row("TR" + std::to_string(i % 5 + 1) + "A" + std::to_string(i) + ".DAT",
                               fixture::Trace(header, data)));
        }
        ASSERT_FALSE(rows.back().endsEarly);
        const std::string page = Page(rows);
        const char* kind = words ? "word" : "byte";
        RecordProperty(std::string(kind) + "_page_bytes", std::to_string(page.size()));
        std::printf("the page of 1000 traces of 60000 bytes, %s samples: %zu bytes\n", kind, page.size());
        EXPECT_LE(page.size(), 5u * 1024 * 1024) << kind;
    }
}

}  // namespace
