// Prints each function body of the C++ files named on the command line that is longer than
// the bound (the first argument), as "file<TAB>line<TAB>name<TAB>lines". A body is counted
// from the line of its opening brace to the line of its closing brace, both included; a
// lambda or a local class inside a function counts for that function. Namespaces, class
// bodies, enums and brace initialisers are not functions, but the inline member functions
// of a class are. Comments, strings, character literals, raw strings and preprocessor lines
// are read past before any brace is looked at, so a brace inside them counts for nothing.
// The handlers of a function-try-block, which the code does not use, count apart from it.
// Exit status: 0 when the files could be read, 2 when one could not.
// scripts/check-file-length.sh builds and runs it.
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool isWord(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The start of the token that ends just before position end: letters, digits, '_', '.' and
// the digit separator.
size_t tokenStart(const std::string& s, size_t end)
{
    size_t i = end;
    while (i > 0 && (isWord(s[i - 1]) || s[i - 1] == '.' || s[i - 1] == '\''))
        --i;
    return i;
}

// The word of the preprocessor directive whose '#' stands at i: "if", "else", "endif"...
std::string directiveWord(const std::string& in, size_t i)
{
    size_t b = i + 1;
    while (b < in.size() && (in[b] == ' ' || in[b] == '\t'))
        ++b;
    size_t e = b;
    while (e < in.size() && std::isalpha(static_cast<unsigned char>(in[e])))
        ++e;
    return in.substr(b, e - b);
}

// The end of the line of the #endif that closes the conditional whose later branch starts
// after from, nested conditionals skipped.
size_t endOfConditional(const std::string& in, size_t from)
{
    int depth = 0;
    size_t i = from;
    while (i < in.size()) {
        size_t eol = in.find('\n', i + 1);
        eol = eol == std::string::npos ? in.size() : eol;
        size_t k = i + 1;
        while (k < eol && (in[k] == ' ' || in[k] == '\t'))
            ++k;
        if (k < eol && in[k] == '#') {
            const std::string word = directiveWord(in, k);
            if (word == "if" || word == "ifdef" || word == "ifndef")
                ++depth;
            else if (word == "endif" && depth-- == 0)
                return eol;
        }
        i = eol;
    }
    return in.size();
}

// The text with comments, strings, characters and preprocessor lines turned into spaces,
// each newline kept, so that lines still count as in the file.
std::string blanked(const std::string& in)
{
    std::string out = in;
    size_t i = 0;
    const size_t n = in.size();
    bool lineStart = true;
    int conditionals = 0;
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k)
            if (out[k] != '\n')
                out[k] = ' ';
    };
    // A string or character literal from its opening quote at i to its closing one, or to the
    // end of its line when it has none; i stands after it.
    auto skipLiteral = [&](char quote) {
        size_t j = i + 1;
        while (j < n && in[j] != quote && in[j] != '\n')
            j += in[j] == '\\' ? 2 : 1;
        blank(i, j + 1);
        i = j + 1;
    };
    while (i < n) {
        const char c = in[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
            continue;
        }
        if (lineStart && (c == ' ' || c == '\t')) {
            ++i;
            continue;
        }
        if (lineStart && c == '#') {
            // A directive runs to the end of its line, and on past each line ending in '\'.
            size_t j = i;
            while (j < n && !(in[j] == '\n' && in[j - 1] != '\\'))
                ++j;
            const std::string word = directiveWord(in, i);
            if (word == "if" || word == "ifdef" || word == "ifndef") {
                ++conditionals;
            } else if (word == "endif") {
                conditionals = conditionals > 0 ? conditionals - 1 : 0;
            } else if ((word == "else" || word == "elif") && conditionals > 0) {
                // Only the first branch of a conditional is read, so that two spellings of one
                // signature do not open two bodies: the rest runs to its #endif.
                j = endOfConditional(in, j);
                --conditionals;
            }
            blank(i, j);
            i = j;
            continue;
        }
        lineStart = false;
        if (c == '/' && i + 1 < n && in[i + 1] == '/') {
            size_t j = in.find('\n', i);
            j = j == std::string::npos ? n : j;
            blank(i, j);
            i = j;
            continue;
        }
        if (c == '/' && i + 1 < n && in[i + 1] == '*') {
            size_t j = in.find("*/", i + 2);
            j = j == std::string::npos ? n : j + 2;
            blank(i, j);
            i = j;
            continue;
        }
        if (c == '"') {
            const size_t start = tokenStart(in, i);
            const std::string prefix = in.substr(start, i - start);
            if (!prefix.empty() && prefix.back() == 'R'
                && (prefix == "R" || prefix == "u8R" || prefix == "uR" || prefix == "UR" || prefix == "LR")) {
                const size_t open = in.find('(', i);
                if (open != std::string::npos) {
                    const std::string close = ")" + in.substr(i + 1, open - i - 1) + "\"";
                    size_t j = in.find(close, open);
                    j = j == std::string::npos ? n : j + close.size();
                    blank(i, j);
                    i = j;
                    continue;
                }
            }
            skipLiteral('"');
            continue;
        }
        if (c == '\'') {
            // 1'000'000 is a number with separators, not a character.
            const size_t start = tokenStart(in, i);
            if (start < i && std::isdigit(static_cast<unsigned char>(in[start]))) {
                ++i;
                continue;
            }
            skipLiteral('\'');
            continue;
        }
        ++i;
    }
    return out;
}

// The text with every group in parentheses written as "()", on one line.
struct Head
{
    std::string flat;
};

Head flatten(const std::string& text)
{
    Head h;
    int depth = 0;
    for (char c : text) {
        if (c == '(') {
            if (depth++ == 0)
                h.flat += "()";
            continue;
        }
        if (c == ')') {
            depth = depth > 0 ? depth - 1 : 0;
            continue;
        }
        if (depth == 0)
            h.flat += c == '\n' || c == '\t' ? ' ' : c;
    }
    return h;
}

bool hasWord(const std::string& s, const std::string& w, size_t before = std::string::npos)
{
    size_t at = 0;
    while ((at = s.find(w, at)) != std::string::npos && at < before) {
        const bool startOk = at == 0 || !isWord(s[at - 1]);
        const bool endOk = at + w.size() >= s.size() || !isWord(s[at + w.size()]);
        if (startOk && endOk)
            return true;
        at += w.size();
    }
    return false;
}

// The text with each "operator" and the symbols after it taken out, so that operator== and
// operator() read as names rather than as an assignment or a call.
std::string withoutOperators(std::string s)
{
    size_t at = 0;
    while ((at = s.find("operator", at)) != std::string::npos) {
        if ((at > 0 && isWord(s[at - 1])) || (at + 8 < s.size() && isWord(s[at + 8]))) {
            at += 8;
            continue;
        }
        size_t j = at + 8;
        while (j < s.size() && s[j] == ' ')
            ++j;
        if (s.compare(j, 2, "()") == 0)
            j += 2;
        while (j < s.size() && std::string("=!<>+-*/%&|^~[],").find(s[j]) != std::string::npos)
            ++j;
        s.replace(at, j - at, "operatorX");
        at += 9;
    }
    return s;
}

// "template <...>" prefixes taken out, with what their angle brackets hold.
std::string withoutTemplateHeads(std::string s)
{
    size_t at = 0;
    while ((at = s.find("template", at)) != std::string::npos) {
        size_t j = at + 8;
        while (j < s.size() && s[j] == ' ')
            ++j;
        if (j >= s.size() || s[j] != '<') {
            at = j;
            continue;
        }
        int depth = 0;
        size_t k = j;
        for (; k < s.size(); ++k) {
            if (s[k] == '<')
                ++depth;
            else if (s[k] == '>' && --depth == 0)
                break;
        }
        s.erase(at, k + 1 - at);
    }
    return s;
}

std::string trimmed(const std::string& s)
{
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Where a constructor's initialiser list starts in the flattened head: a single ':' after a
// parenthesised group; npos when there is none.
size_t initialiserColon(const std::string& flat)
{
    const size_t group = flat.find("()");
    if (group == std::string::npos)
        return std::string::npos;
    for (size_t i = group + 2; i < flat.size(); ++i) {
        if (flat[i] != ':')
            continue;
        if ((i + 1 < flat.size() && flat[i + 1] == ':') || (i > 0 && flat[i - 1] == ':')) {
            ++i;
            continue;
        }
        return i;
    }
    return std::string::npos;
}

enum class Scope { Namespace, Class };

// What a '{' at namespace or class scope opens, given the text since the last ';', '{' or
// '}' of that scope: a function body, a namespace, a class body, or something else.
enum class Opens { Function, Namespace, Class, Other, MemberInitialiser };

Opens classify(const std::string& rawHead)
{
    const std::string flat = trimmed(withoutTemplateHeads(withoutOperators(flatten(rawHead).flat)));
    if (flat.empty())
        return Opens::Other; // a block at namespace scope, as after extern "C"
    if (hasWord(flat, "namespace") || flat == "extern")
        return Opens::Namespace;
    const size_t group = flat.find("()");
    for (const char* word : {"class", "struct", "union"})
        if (hasWord(flat, word, group))
            return Opens::Class;
    if (hasWord(flat, "enum", group) || group == std::string::npos)
        return Opens::Other;
    const size_t colon = initialiserColon(flat);
    const std::string beforeInit = colon == std::string::npos ? flat : flat.substr(0, colon);
    for (size_t i = 0; i < beforeInit.size(); ++i) {
        if (beforeInit[i] != '=')
            continue;
        const char prev = i > 0 ? beforeInit[i - 1] : ' ';
        const char next = i + 1 < beforeInit.size() ? beforeInit[i + 1] : ' ';
        if (next != '=' && std::string("=!<>+-*/%&|^").find(prev) == std::string::npos)
            return Opens::Other; // an initialiser: int x = f() {...} cannot be a function
    }
    const char last = flat.back();
    if (colon != std::string::npos)
        return last == ')' || last == '}' ? Opens::Function : Opens::MemberInitialiser;
    if (last == ')' || last == '&')
        return Opens::Function;
    for (const char* word : {"const", "override", "final", "noexcept", "volatile", "mutable"})
        if (flat.size() >= std::string(word).size()
            && flat.compare(flat.size() - std::string(word).size(), std::string::npos, word) == 0)
            return Opens::Function;
    if (flat.find("->", flat.rfind("()")) != std::string::npos)
        return Opens::Function; // a trailing return type
    return Opens::Other;        // std::function<void()> m{...}: a member with a brace initialiser
}

// The function's name: the words before the last parenthesised group outside the
// initialiser list, read back over "::", '~' and "operator" symbols.
std::string functionName(const std::string& rawHead)
{
    std::string text = rawHead;
    const std::string flat = flatten(text).flat;
    const size_t colon = initialiserColon(flat);
    // Cut the raw text where the flat text's initialiser colon stands.
    if (colon != std::string::npos) {
        int depth = 0;
        size_t flatAt = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '(') {
                if (depth++ == 0)
                    flatAt += 2;
                continue;
            }
            if (c == ')') {
                --depth;
                continue;
            }
            if (depth == 0) {
                if (flatAt == colon) {
                    text = text.substr(0, i);
                    break;
                }
                ++flatAt;
            }
        }
    }
    // The last top-level '(' that is not noexcept's, decltype's or throw's.
    int depth = 0;
    size_t open = std::string::npos;
    for (size_t i = text.size(); i-- > 0;) {
        if (text[i] == ')')
            ++depth;
        else if (text[i] == '(' && --depth == 0) {
            size_t e = i;
            while (e > 0 && std::isspace(static_cast<unsigned char>(text[e - 1])))
                --e;
            size_t b = e;
            while (b > 0 && isWord(text[b - 1]))
                --b;
            const std::string word = text.substr(b, e - b);
            if (word != "noexcept" && word != "decltype" && word != "throw") {
                open = i;
                break;
            }
        }
    }
    if (open == std::string::npos)
        return "?";
    auto back = [&](size_t at) {
        while (at > 0 && std::isspace(static_cast<unsigned char>(text[at - 1])))
            --at;
        return at;
    };
    const size_t e = back(open);
    size_t b = e;
    // operator() and operator==: the symbols after the word belong to the name.
    if (b >= 2 && text.compare(b - 2, 2, "()") == 0)
        b -= 2;
    while (b > 0 && std::string("=!<>+-*/%&|^[]").find(text[b - 1]) != std::string::npos)
        --b;
    if (b != e && !(back(b) >= 8 && text.compare(back(b) - 8, 8, "operator") == 0))
        b = e;
    else
        b = back(b);
    while (b > 0 && (isWord(text[b - 1]) || text[b - 1] == ':' || text[b - 1] == '~'))
        --b;
    std::string name;
    for (size_t i = b; i < e; ++i)
        if (!std::isspace(static_cast<unsigned char>(text[i])))
            name += text[i];
    return name.empty() ? "?" : name;
}

struct Long
{
    int line;
    std::string name;
    int lines;
};

std::vector<Long> longFunctions(const std::string& text, int bound)
{
    std::vector<Long> found;
    std::vector<Scope> scopes{Scope::Namespace};
    std::string head;
    int line = 1;
    int parens = 0;
    const size_t n = text.size();
    // skipGroup: from the '{' at i, past its matching '}'; returns the index after it and
    // counts the lines on the way.
    auto skipGroup = [&](size_t i) {
        int depth = 0;
        for (; i < n; ++i) {
            if (text[i] == '\n')
                ++line;
            else if (text[i] == '{')
                ++depth;
            else if (text[i] == '}' && --depth == 0)
                return i + 1;
        }
        return n;
    };
    for (size_t i = 0; i < n;) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            head += c;
            ++i;
            continue;
        }
        if (c == '(' || c == ')') {
            parens += c == '(' ? 1 : -1;
            head += c;
            ++i;
            continue;
        }
        if (c == ';' && parens <= 0) {
            head.clear();
            parens = 0;
            ++i;
            continue;
        }
        if (c == '}') {
            if (scopes.size() > 1)
                scopes.pop_back();
            head.clear();
            parens = 0;
            ++i;
            continue;
        }
        if (c != '{') {
            head += c;
            ++i;
            continue;
        }
        const Opens opens = parens > 0 ? Opens::MemberInitialiser : classify(head);
        if (opens == Opens::MemberInitialiser || opens == Opens::Other) {
            // The group is read past as a whole and stays part of what comes before the next
            // ';' (an initialiser's "= {...};", a member's "m{...}," before the body).
            i = skipGroup(i);
            head += "{}";
            continue;
        }
        if (opens == Opens::Function) {
            const int first = line;
            const std::string name = functionName(head);
            i = skipGroup(i);
            const int lines = line - first + 1;
            if (lines > bound)
                found.push_back({first, name, lines});
            head.clear();
            parens = 0;
            continue;
        }
        scopes.push_back(opens == Opens::Namespace ? Scope::Namespace : Scope::Class);
        head.clear();
        parens = 0;
        ++i;
    }
    return found;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: functionlength BOUND FILE...\n";
        return 2;
    }
    const int bound = std::atoi(argv[1]);
    int status = 0;
    for (int a = 2; a < argc; ++a) {
        std::ifstream in(argv[a], std::ios::binary);
        if (!in) {
            std::cerr << argv[a] << ": cannot be read\n";
            status = 2;
            continue;
        }
        std::ostringstream all;
        all << in.rdbuf();
        for (const Long& f : longFunctions(blanked(all.str()), bound))
            std::cout << argv[a] << '\t' << f.line << '\t' << f.name << '\t' << f.lines << '\n';
    }
    return status;
}
