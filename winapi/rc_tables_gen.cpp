// The layer's resource compiler: reads a resource script and writes its
// tables (resource_tables.h) as the definition of resources::Tables().
// Knows these statements: ICON, DIALOG with STYLE,
// CAPTION, FONT and CONTROL lines, and STRINGTABLE; #include and #define
// of integer constants for the identifiers and style names. Anything else
// stops the build with the file and line.
//
//   rc_tables_gen SCRIPT OUTPUT.cpp [-I DIR]...
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), message.c_str());
    std::exit(1);
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(path.string(), "cannot open");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

enum class Kind { Word, Number, String, Punct, End };

struct Token {
    Kind kind;
    std::string text;
    long long value = 0;
    std::string where;
};

bool ParseInteger(const std::string& text, long long* value) {
    std::string digits = text;
    while (!digits.empty() && (digits.back() == 'L' || digits.back() == 'l' || digits.back() == 'U' ||
                               digits.back() == 'u'))
        digits.pop_back();
    if (digits.empty()) return false;
    char* end = nullptr;
    const long long parsed = std::strtoll(digits.c_str(), &end, 0);
    if (*end != '\0') return false;
    *value = parsed;
    return true;
}

class Script {
public:
    explicit Script(std::vector<fs::path> includeDirs) : includeDirs_(std::move(includeDirs)) {}

    // Tokens of the script; preprocessor lines are handled here.
    void Load(const fs::path& path) {
        const std::string text = ReadText(path);
        int line = 1;
        std::size_t i = 0;
        auto where = [&] { return path.string() + ":" + std::to_string(line); };
        bool lineStart = true;
        while (i < text.size()) {
            const char c = text[i];
            if (c == '\n') { ++line; ++i; lineStart = true; continue; }
            if (std::isspace(static_cast<unsigned char>(c))) { ++i; continue; }
            if (text.compare(i, 2, "/*") == 0) {
                const std::size_t end = text.find("*/", i + 2);
                if (end == std::string::npos) Fail(where(), "unterminated comment");
                for (std::size_t k = i; k < end; ++k) line += text[k] == '\n';
                i = end + 2;
                continue;
            }
            if (text.compare(i, 2, "//") == 0) { i = text.find('\n', i); if (i == std::string::npos) break; continue; }
            if (c == '#' && lineStart) {
                const std::size_t end = text.find('\n', i);
                Directive(text.substr(i, end == std::string::npos ? std::string::npos : end - i), path, where());
                i = end == std::string::npos ? text.size() : end;
                continue;
            }
            lineStart = false;
            if (c == '"') {
                std::string value;
                ++i;
                for (;;) {
                    if (i >= text.size() || text[i] == '\n') Fail(where(), "unterminated string");
                    if (text[i] == '"' && i + 1 < text.size() && text[i + 1] == '"') { value += '"'; i += 2; continue; }
                    if (text[i] == '"') { ++i; break; }
                    if (text[i] == '\\' && i + 1 < text.size()) {
                        const char e = text[i + 1];
                        value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                        i += 2;
                        continue;
                    }
                    value += text[i++];
                }
                tokens_.push_back({Kind::String, value, 0, where()});
                continue;
            }
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
                std::size_t end = i;
                while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) ++end;
                const std::string word = text.substr(i, end - i);
                i = end;
                long long value = 0;
                if (std::isdigit(static_cast<unsigned char>(word[0]))) {
                    if (!ParseInteger(word, &value)) Fail(where(), "bad number " + word);
                    tokens_.push_back({Kind::Number, word, value, where()});
                } else {
                    tokens_.push_back({Kind::Word, word, 0, where()});
                }
                continue;
            }
            tokens_.push_back({Kind::Punct, std::string(1, c), 0, where()});
            ++i;
        }
    }

    std::vector<Token> tokens_;
    std::map<std::string, long long> defines_;

private:
    void Directive(const std::string& line, const fs::path& from, const std::string& where) {
        std::istringstream in(line.substr(1));
        std::string name;
        in >> name;
        if (name == "include") {
            std::string target;
            in >> target;
            if (target.size() < 3) Fail(where, "bad #include");
            const bool system = target.front() == '<';
            const std::string file = target.substr(1, target.size() - 2);
            std::vector<fs::path> dirs;
            if (!system) dirs.push_back(from.parent_path());
            dirs.insert(dirs.end(), includeDirs_.begin(), includeDirs_.end());
            for (const fs::path& dir : dirs) {
                if (fs::exists(dir / file)) { CollectDefines(dir / file); return; }
            }
            Fail(where, "cannot find " + file);
        }
        // Guards, #if and #pragma need nothing here.
    }

    // #define NAME INTEGER lines of a header; other lines are skipped.
    void CollectDefines(const fs::path& path) {
        std::istringstream in(ReadText(path));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string hash, name, value;
            words >> hash;
            if (hash == "#") words >> hash, hash = "#" + hash;
            if (hash != "#define") continue;
            words >> name >> value;
            while (!value.empty() && value.front() == '(') value.erase(0, 1);
            while (!value.empty() && value.back() == ')') value.pop_back();
            long long number = 0;
            if (ParseInteger(value, &number)) defines_[name] = number;
        }
    }

    std::vector<fs::path> includeDirs_;
};

struct Control {
    std::string text;
    long long id;
    std::string className;
    long long style;
    long long x, y, cx, cy;
};

struct Dialog {
    std::string name;
    long long style = 0;
    long long x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    std::string fontName;
    long long pointSize = 0;
    std::vector<Control> controls;
};

class Parser {
public:
    Parser(const Script& script, fs::path base) : tokens_(script.tokens_), defines_(script.defines_), base_(std::move(base)) {}

    void Run() {
        while (pos_ < tokens_.size()) {
            if (Peek().text == "STRINGTABLE") { ++pos_; StringTable(); continue; }
            const Token name = Next();
            if (name.kind != Kind::Word && name.kind != Kind::Number) Fail(name.where, "resource name expected");
            const Token type = Next();
            if (type.text == "ICON") {
                const Token file = Expect(Kind::String, "icon file name");
                icons_.push_back({Upper(name.text), ReadText(base_ / file.text)});
            } else if (type.text == "DIALOG") {
                DialogStatement(Upper(name.text));
            } else {
                Fail(type.where, "unsupported statement " + type.text);
            }
        }
    }

    std::vector<std::pair<std::string, std::string>> icons_;
    std::vector<Dialog> dialogs_;
    std::vector<std::pair<long long, std::string>> strings_;

private:
    static std::string Upper(std::string text) {
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }

    const Token& Peek() const {
        static const Token end{Kind::End, "end of file", 0, "end of file"};
        return pos_ < tokens_.size() ? tokens_[pos_] : end;
    }
    Token Next() { Token t = Peek(); if (pos_ < tokens_.size()) ++pos_; return t; }
    Token Expect(Kind kind, const char* what) {
        Token t = Next();
        if (t.kind != kind) Fail(t.where, std::string(what) + " expected, found " + t.text);
        return t;
    }
    void Comma() {
        if (Peek().text == ",") ++pos_;
        else Fail(Peek().where, "',' expected, found " + Peek().text);
    }

    long long Term() {
        Token t = Next();
        bool negative = false;
        if (t.text == "-") { negative = true; t = Next(); }
        long long value = 0;
        if (t.kind == Kind::Number) value = t.value;
        else if (t.kind == Kind::Word && defines_.count(t.text)) value = defines_.at(t.text);
        else Fail(t.where, "unknown value " + t.text);
        return negative ? -value : value;
    }
    long long Expression() {
        long long value = Term();
        while (Peek().text == "|") { ++pos_; value |= Term(); }
        return value;
    }

    void DialogStatement(const std::string& name) {
        Dialog d;
        d.name = name;
        d.x = Expression(); Comma(); d.y = Expression(); Comma();
        d.cx = Expression(); Comma(); d.cy = Expression();
        for (;;) {
            const Token t = Next();
            if (t.text == "STYLE") d.style = Expression();
            else if (t.text == "CAPTION") d.caption = Expect(Kind::String, "caption").text;
            else if (t.text == "FONT") {
                d.pointSize = Expression(); Comma();
                d.fontName = Expect(Kind::String, "font name").text;
            } else if (t.text == "BEGIN") break;
            else Fail(t.where, "unsupported dialog statement " + t.text);
        }
        while (Peek().text != "END") {
            const Token t = Next();
            if (t.text != "CONTROL") Fail(t.where, "unsupported control statement " + t.text);
            Control c;
            c.text = Expect(Kind::String, "control text").text; Comma();
            c.id = Expression(); Comma();
            c.className = Expect(Kind::String, "control class").text; Comma();
            c.style = Expression(); Comma();
            c.x = Expression(); Comma(); c.y = Expression(); Comma();
            c.cx = Expression(); Comma(); c.cy = Expression();
            d.controls.push_back(c);
        }
        ++pos_;
        dialogs_.push_back(d);
    }

    void StringTable() {
        if (Next().text != "BEGIN") Fail(Peek().where, "BEGIN expected");
        while (Peek().text != "END") {
            if (Peek().kind == Kind::End) Fail(Peek().where, "END expected");
            const long long id = Expression();
            if (Peek().text == ",") ++pos_;
            strings_.push_back({id, Expect(Kind::String, "string").text});
        }
        ++pos_;
    }

    const std::vector<Token>& tokens_;
    const std::map<std::string, long long>& defines_;
    fs::path base_;
    std::size_t pos_ = 0;
};

std::string Literal(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') { out += '\\'; out += c; }
        else if (u < 0x20 || u >= 0x7f) { char buf[8]; std::snprintf(buf, sizeof buf, "\\%03o", u); out += buf; }
        else out += c;
    }
    return out + "\"";
}

std::string Hex(long long value) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%08llXu", static_cast<unsigned long long>(value) & 0xFFFFFFFFull);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) Fail("rc_tables_gen", "usage: rc_tables_gen SCRIPT OUTPUT [-I DIR]...");
    std::vector<fs::path> includeDirs;
    for (int i = 3; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) != "-I") Fail("rc_tables_gen", std::string("unknown option ") + argv[i]);
        includeDirs.emplace_back(argv[i + 1]);
    }
    const fs::path script = argv[1];
    Script tokens(includeDirs);
    tokens.Load(script);
    Parser parser(tokens, script.parent_path());
    parser.Run();

    std::ostringstream out;
    out << "// Generated by rc_tables_gen from " << script.filename().string() << "; do not edit.\n"
        << "#include \"resource_tables.h\"\n\nnamespace resources {\nnamespace {\n\n";
    for (std::size_t d = 0; d < parser.dialogs_.size(); ++d) {
        out << "const winapi::DialogControl kControls" << d << "[] = {\n";
        for (const Control& c : parser.dialogs_[d].controls)
            out << "    {" << Literal(c.text) << ", " << c.id << ", " << Literal(c.className) << ", " << Hex(c.style)
                << ", " << c.x << ", " << c.y << ", " << c.cx << ", " << c.cy << "},\n";
        out << "};\n\n";
    }
    for (std::size_t i = 0; i < parser.icons_.size(); ++i) {
        out << "const unsigned char kIcon" << i << "[] = {";
        const std::string& bytes = parser.icons_[i].second;
        for (std::size_t k = 0; k < bytes.size(); ++k)
            out << (k % 16 ? " " : "\n    ") << static_cast<unsigned>(static_cast<unsigned char>(bytes[k])) << ",";
        out << "\n};\n\n";
    }
    out << "const winapi::DialogTemplate kDialogs[] = {\n";
    for (std::size_t d = 0; d < parser.dialogs_.size(); ++d) {
        const Dialog& g = parser.dialogs_[d];
        out << "    {" << Literal(g.name) << ", " << Hex(g.style) << ", " << g.x << ", " << g.y << ", " << g.cx << ", "
            << g.cy << ", " << Literal(g.caption) << ", " << Literal(g.fontName) << ", " << g.pointSize
            << ", kControls" << d << "},\n";
    }
    out << "};\n\nconst winapi::StringResource kStrings[] = {\n";
    for (const auto& [id, text] : parser.strings_) out << "    {" << id << ", " << Literal(text) << "},\n";
    out << "};\n\nconst winapi::IconResource kIcons[] = {\n";
    for (std::size_t i = 0; i < parser.icons_.size(); ++i)
        out << "    {" << Literal(parser.icons_[i].first) << ", kIcon" << i << "},\n";
    out << "};\n\nconst winapi::ResourceTables kTables{kDialogs, kStrings, kIcons};\n\n}  // namespace\n\n"
        << "const winapi::ResourceTables& Tables() { return kTables; }\n\n"
        << "}  // namespace resources\n";

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file) Fail(argv[2], "cannot write");
    return 0;
}
