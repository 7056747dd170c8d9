// Every way the event loop calls into the GUI's own code goes through the one guard
// (ConnectGuarded, PostGuarded, RunGuarded): read from the sources of src/ui and src/app, so a
// new connection, queued call, timer or event handler that bypasses it fails here. The few
// reviewed exceptions are listed below with why each cannot throw. A handler connected through
// ConnectGuarded does not guard itself a second time: not in the connection, a callback of a
// frame's handler slot or a row of the data menus' table, nor in the handler these name (called,
// or given as a member-function pointer, also through a helper that connects what it is given; a
// row's handler object's method, in its header or its .cpp) or a function that handler calls in
// its .h and .cpp. A handler named that the scan cannot find fails too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Where the event loop enters code of its own accord: a signal connected straight to a
// handler, a queued call, a timer's call, and the handlers Qt calls on its widgets.
struct Entry {
    std::string file;
    int line = 0;
    std::string text;  // the call from its name to its closing parenthesis, or the handler's head
};

// The text with comments, string and character literals blanked (line breaks kept), so that
// neither a comment nor a caption is taken for code.
std::string CodeOnly(const std::string& source) {
    std::string code = source;
    enum class In { Code, Line, Block, String, Char } in = In::Code;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        const char next = i + 1 < code.size() ? code[i + 1] : '\0';
        switch (in) {
            case In::Code:
                if (c == '/' && next == '/') {
                    in = In::Line;
                    code[i] = ' ';
                } else if (c == '/' && next == '*') {
                    in = In::Block;
                    code[i] = ' ';
                } else if (c == '"') {
                    in = In::String;
                } else if (c == '\'') {
                    in = In::Char;
                }
                break;
            case In::Line:
                if (c == '\n') in = In::Code;
                else code[i] = ' ';
                break;
            case In::Block:
                if (c == '*' && next == '/') {
                    code[i] = code[i + 1] = ' ';
                    ++i;
                    in = In::Code;
                } else if (c != '\n') {
                    code[i] = ' ';
                }
                break;
            case In::String:
            case In::Char:
                if (c == '\\') {
                    code[i] = ' ';
                    if (i + 1 < code.size() && code[i + 1] != '\n') code[++i] = ' ';
                } else if (c == (in == In::String ? '"' : '\'')) {
                    in = In::Code;
                } else if (c != '\n') {
                    code[i] = ' ';
                }
                break;
        }
    }
    return code;
}

// Index just past the bracket that closes the one at open (code only).
std::size_t Closing(const std::string& code, std::size_t open) {
    const char opening = code[open];
    const char closing = opening == '(' ? ')' : opening == '[' ? ']' : '}';
    int depth = 0;
    for (std::size_t i = open; i < code.size(); ++i) {
        if (code[i] == opening) ++depth;
        if (code[i] == closing && --depth == 0) return i + 1;
    }
    return code.size();
}

int LineOf(const std::string& code, std::size_t at) {
    return 1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    text.erase(std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; }), text.end());
    return text;
}

// The entries of one source that do not go through the guard.
std::vector<Entry> UnguardedEntries(const std::string& file, const std::string& source) {
    const std::string code = CodeOnly(source);
    std::vector<Entry> found;
    // connect( and QObject::connect( but not ConnectGuarded( or disconnect(.
    static const std::regex call(R"((?:^|[^\w])((?:\w+::)*(?:connect|singleShot|invokeMethod|callOnTimeout))\s*\()");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator(); ++it) {
        const std::size_t start = static_cast<std::size_t>(it->position(1));
        const std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0) - 1);
        found.push_back({file, LineOf(code, start), OneLine(code.substr(start, Closing(code, open) - start))});
    }
    // A handler Qt calls on a widget or filter of ours, defined with a body here: its body runs
    // what it does through a guard.
    static const std::regex handler(
        R"(\b((?:\w+::)?(?:eventFilter|event|closeEvent|showEvent|hideEvent|resizeEvent|moveEvent|changeEvent|)"
        R"(keyPressEvent|keyReleaseEvent|mousePressEvent|mouseReleaseEvent|mouseDoubleClickEvent|focusInEvent|)"
        R"(focusOutEvent|timerEvent|contextMenuEvent|wheelEvent|paintEvent|reject|accept|done))\s*\([^;{}()]*\)\s*)"
        R"((?:const\s*)?(?:override\s*)?(?:final\s*)?\{)");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), handler); it != std::sregex_iterator(); ++it) {
        const std::size_t start = static_cast<std::size_t>(it->position(1));
        const std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0) - 1);
        const std::string body = code.substr(open, Closing(code, open) - open);
        if (body.find("Guarded(") != std::string::npos) continue;
        found.push_back({file, LineOf(code, start), it->str(1)});
    }
    return found;
}

// A GUI source: its path from the project root and its text.
struct Source {
    std::string file;
    std::string text;
};

// A table whose rows hold the handlers that one guarded connection calls (the connection calls
// the row's handler, which calls a method of a handler object, defined in that object's header or
// .cpp).
struct HandlerTable {
    const char* file;
    const char* name;  // the table's variable
    const char* why;
};

// A function defined with a body at namespace level or in a class's body, or a lambda kept in a
// variable: what a handler may name.
struct Definition {
    std::string name;       // qualified by its class ("Form::Click", "saveAll")
    bool lambda = false;
    std::size_t file = 0;   // index into the sources
    std::size_t body = 0;   // its opening brace
    std::size_t end = 0;    // just past its closing brace
    std::vector<std::string> parameters;  // their names
    std::size_t required = 0;             // how many have no default
};

// The guard machinery itself: a call of it is a guard, not a handler to follow.
bool IsGuardCall(const std::string& name) {
    return name == "Guarded" || name == "RunGuarded" || name == "ConnectGuarded" || name == "PostGuarded";
}

// The classes of one source, and for each position of its code the one in whose body it stands
// directly: 0 outside every brace but those of namespaces, -1 inside a function, an initialiser
// or anything else.
struct Scopes {
    std::vector<std::string> classes{""};  // qualified by their enclosing classes; [0]: none
    std::vector<int> at;
};

Scopes ScopesOf(const std::string& code) {
    Scopes scopes;
    scopes.at.assign(code.size() + 1, 0);
    std::vector<int> open{0};
    static const std::regex namespaceHead(R"(namespace(\s+[\w:]+)?\s*$)");
    static const std::regex classHead(R"(\b(enum\s+)?(?:class|struct)\s+(\w+(?:::\w+)*)\s*(?:final\s*)?(?::[^;{}]*)?$)");
    std::size_t statementStart = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        scopes.at[i] = open.back();
        const char c = code[i];
        if (c == '{') {
            const std::string head = code.substr(statementStart, i - statementStart);
            std::smatch match;
            int scope = -1;
            if (open.back() >= 0 && std::regex_search(head, namespaceHead)) {
                scope = open.back();
            } else if (open.back() >= 0 && std::regex_search(head, match, classHead) && !match[1].matched) {
                const std::string& outer = scopes.classes[static_cast<std::size_t>(open.back())];
                scopes.classes.push_back(outer.empty() ? match.str(2) : outer + "::" + match.str(2));
                scope = static_cast<int>(scopes.classes.size() - 1);
            }
            open.push_back(scope);
            statementStart = i + 1;
        } else if (c == '}') {
            if (open.size() > 1) open.pop_back();
            statementStart = i + 1;
        } else if (c == ';') {
            statementStart = i + 1;
        }
    }
    scopes.at[code.size()] = open.back();
    return scopes;
}

// Whether the parenthesis at open closes a function's parameters with its body after them.
bool OpensABody(const std::string& code, std::size_t open) {
    static const std::regex tail(R"(^\s*(?:(?:const|noexcept|override|final)\s*)*(?:->[^{;]*)?$)");
    const std::size_t afterParameters = Closing(code, open);
    const std::size_t brace = code.find_first_of("{;,)", afterParameters);
    return brace != std::string::npos && code[brace] == '{' &&
           std::regex_search(code.substr(afterParameters, brace - afterParameters), tail);
}

// The pieces between the bracket at open and its partner that commas at their top level
// separate, as [begin, end) positions; withAngles counts template brackets too (in parameters).
std::vector<std::pair<std::size_t, std::size_t>> Pieces(const std::string& code, std::size_t open, bool withAngles) {
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    const std::size_t close = Closing(code, open) - 1;
    int depth = 0;
    std::size_t begin = open + 1;
    for (std::size_t i = open + 1; i < close; ++i) {
        const char c = code[i];
        if (c == '(' || c == '[' || c == '{' || (withAngles && c == '<')) ++depth;
        else if (c == ')' || c == ']' || c == '}' || (withAngles && c == '>' && code[i - 1] != '-')) --depth;
        else if (c == ',' && depth == 0) {
            pieces.push_back({begin, i});
            begin = i + 1;
        }
    }
    if (code.find_first_not_of(" \t\r\n", begin) < close) pieces.push_back({begin, close});
    return pieces;
}

// The names of the parameters in the parentheses at open, and how many have no default.
void ReadParameters(const std::string& code, std::size_t open, Definition& definition) {
    static const std::regex word(R"(\w+)");
    for (const auto& [begin, end] : Pieces(code, open, true)) {
        std::string parameter = code.substr(begin, end - begin);
        const std::size_t equals = parameter.find('=');
        if (equals == std::string::npos) ++definition.required;
        parameter = parameter.substr(0, equals);
        std::string name;
        for (auto it = std::sregex_iterator(parameter.begin(), parameter.end(), word); it != std::sregex_iterator(); ++it)
            name = it->str();
        if (name != "void") definition.parameters.push_back(name);
        else --definition.required;
    }
}

// Whether the name at start begins an entry of a constructor's member initialisers ("x_(a)" in
// "F() : x_(a) {").
bool InitialisesAMember(const std::string& code, std::size_t start) {
    static const std::regex label(R"((?:public|protected|private|signals|slots)\s*$)");
    const std::size_t before = start == 0 ? std::string::npos : code.find_last_not_of(" \t\r\n", start - 1);
    if (before == std::string::npos) return false;
    if (code[before] == ',') return true;
    return code[before] == ':' && (before == 0 || code[before - 1] != ':') &&
           !std::regex_search(code.substr(before > 32 ? before - 32 : 0, before - (before > 32 ? before - 32 : 0)), label);
}

// The functions each source defines at namespace level or in a class's body (a header's inline
// methods), and the lambdas it keeps in variables.
std::vector<Definition> DefinitionsOf(const std::vector<std::string>& codes) {
    std::vector<Definition> found;
    static const std::regex head(R"(\b((?:\w+::)*~?\w+)\s*\()");
    static const std::regex keyword(R"(^(?:if|for|while|switch|catch|return|requires|sizeof|decltype|static_assert)$)");
    static const std::regex lambda(R"(\bauto\s*&?\s*(\w+)\s*=\s*\[)");
    for (std::size_t f = 0; f < codes.size(); ++f) {
        const std::string& code = codes[f];
        const Scopes scopes = ScopesOf(code);
        for (auto it = std::sregex_iterator(code.begin(), code.end(), head); it != std::sregex_iterator(); ++it) {
            const std::size_t start = static_cast<std::size_t>(it->position(1));
            const std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0) - 1);
            const int scope = scopes.at[start];
            if (scope < 0 || std::regex_match(it->str(1), keyword) || InitialisesAMember(code, start) ||
                !OpensABody(code, open))
                continue;
            const std::string& inClass = scopes.classes[static_cast<std::size_t>(scope)];
            const std::size_t brace = code.find('{', Closing(code, open));
            Definition definition{inClass.empty() ? it->str(1) : inClass + "::" + it->str(1), false, f, brace,
                                  Closing(code, brace), {}, 0};
            ReadParameters(code, open, definition);
            found.push_back(std::move(definition));
        }
        for (auto it = std::sregex_iterator(code.begin(), code.end(), lambda); it != std::sregex_iterator(); ++it) {
            const std::size_t captures = static_cast<std::size_t>(it->position(0) + it->length(0) - 1);
            const std::size_t brace = code.find('{', captures);
            if (brace == std::string::npos) continue;
            Definition definition{it->str(1), true, f, brace, Closing(code, brace), {}, 0};
            const std::size_t open = code.find_first_not_of(" \t\r\n", Closing(code, captures));
            if (open < brace && code[open] == '(') ReadParameters(code, open, definition);
            found.push_back(std::move(definition));
        }
    }
    return found;
}

// The last part of a qualified name.
std::string Unqualified(const std::string& name) {
    const std::size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

// Whether name is last or ends in "::" and last ("Form::Click" ends with "Click").
bool EndsWithName(const std::string& name, const std::string& last) {
    if (name == last) return true;
    return name.size() > last.size() + 2 && name.compare(name.size() - last.size(), last.size(), last) == 0 &&
           name.compare(name.size() - last.size() - 2, 2, "::") == 0;
}

// A call in code: the called name, where it stands, and how it is reached: by its bare name (or
// through this), through an object (a.Method(), p->Method()) or through a qualifier (X::F()).
struct Call {
    enum class Through { Name, Object, Qualifier };
    std::string name;
    std::size_t at = 0;
    std::size_t open = 0;  // its parenthesis
    Through through = Through::Name;
};

std::vector<Call> CallsIn(const std::string& code, std::size_t begin, std::size_t end) {
    std::vector<Call> calls;
    static const std::regex call(R"(\b(\w+)\s*\()");
    static const std::regex throughThis(R"(\bthis\s*->$)");
    const auto first = code.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = code.begin() + static_cast<std::ptrdiff_t>(end);
    for (auto it = std::sregex_iterator(first, last, call); it != std::sregex_iterator(); ++it) {
        const std::size_t at = begin + static_cast<std::size_t>(it->position(1));
        const std::size_t open = begin + static_cast<std::size_t>(it->position(0) + it->length(0) - 1);
        const std::size_t before = at == 0 ? std::string::npos : code.find_last_not_of(" \t\r\n", at - 1);
        Call::Through through = Call::Through::Name;
        if (before != std::string::npos && code[before] == ':') {
            through = Call::Through::Qualifier;
        } else if (before != std::string::npos &&
                   (code[before] == '.' || (code[before] == '>' && before > 0 && code[before - 1] == '-'))) {
            const std::size_t from = before > 16 ? before - 16 : 0;
            if (!std::regex_search(code.substr(from, before + 1 - from), throughThis)) through = Call::Through::Object;
        }
        calls.push_back({it->str(1), at, open, through});
    }
    return calls;
}

// The definitions that the code from begin to end names in its unit (the .h and .cpp of one
// name): functions it calls by their bare name (or through this) and lambda variables it names;
// with throughObjects also the methods it calls through an object wherever they are defined,
// every one of that name, and those of which none is found.
struct Naming {
    std::vector<std::size_t> definitions;
    std::vector<std::pair<std::size_t, std::string>> missing;  // where each was called, its name
};

Naming Named(const std::string& code, std::size_t begin, std::size_t end, const std::string& unit,
             const std::vector<std::string>& units, const std::vector<Definition>& definitions, bool throughObjects) {
    Naming named;
    const auto add = [&](std::size_t index) {
        if (std::find(named.definitions.begin(), named.definitions.end(), index) == named.definitions.end())
            named.definitions.push_back(index);
    };
    for (const Call& call : CallsIn(code, begin, end)) {
        if (IsGuardCall(call.name)) continue;
        if (call.through == Call::Through::Name) {
            for (std::size_t d = 0; d < definitions.size(); ++d) {
                if (units[definitions[d].file] == unit && Unqualified(definitions[d].name) == call.name) add(d);
            }
        } else if (call.through == Call::Through::Object && throughObjects) {
            bool any = false;
            for (std::size_t d = 0; d < definitions.size(); ++d) {
                if (definitions[d].name.find("::") != std::string::npos && Unqualified(definitions[d].name) == call.name) {
                    add(d);
                    any = true;
                }
            }
            if (!any) named.missing.push_back({call.at, call.name});
        }
    }
    static const std::regex word(R"(\b(\w+)\b)");
    const auto first = code.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = code.begin() + static_cast<std::ptrdiff_t>(end);
    for (auto it = std::sregex_iterator(first, last, word); it != std::sregex_iterator(); ++it) {
        for (std::size_t d = 0; d < definitions.size(); ++d) {
            const Definition& definition = definitions[d];
            if (definition.lambda && units[definition.file] == unit && definition.name == it->str(1)) add(d);
        }
    }
    return named;
}

// Where a guarded connection hands control to the GUI's own code: a call that connects (the
// connection itself; a frame's handler slot, Set...Handler, whose callback a connection of that
// frame calls; a helper that connects what it is given) and a row of a handler table.
struct Root {
    std::size_t file = 0;
    std::size_t start = 0;  // where its text starts in the file's code
    std::size_t end = 0;
    std::vector<std::pair<std::size_t, std::size_t>> handlers;  // the parts that give the handler
    bool throughObjects = false;  // a table row calls its handler object's method
};

// The rows of the table called name in code (the elements of its initialiser), as roots.
std::vector<Root> TableRows(const std::string& code, std::size_t file, const std::string& name) {
    std::vector<Root> rows;
    const std::regex head("\\b" + name + R"(\s*\[\s*\]\s*=\s*\{)");
    std::smatch match;
    if (!std::regex_search(code, match, head)) return rows;
    const std::size_t open = static_cast<std::size_t>(match.position(0) + match.length(0) - 1);
    for (const auto& [begin, end] : Pieces(code, open, false)) {
        const std::size_t start = code.find_first_not_of(" \t\r\n", begin);
        rows.push_back({file, start, end, {{start, end}}, true});
    }
    return rows;
}

// What connects a handler through the guard: ConnectGuarded (its handler and restore step), a
// frame's handler slot (what it is given), and a helper: a function or lambda variable that passes
// one of its parameters on as what such a call connects (a lambda variable only in its own file).
struct Connector {
    std::string name;
    std::vector<std::size_t> handlers;  // the arguments that give the handler; empty: all
    std::size_t definition = SIZE_MAX;  // a helper's
};

class Connectors {
public:
    Connectors(const std::vector<std::string>& codes, const std::vector<Definition>& definitions)
        : codes_(codes), definitions_(definitions) {
        // A helper may connect through another helper.
        for (bool grew = true; grew;) {
            grew = false;
            for (std::size_t d = 0; d < definitions.size(); ++d) {
                if (IsHelper(d)) continue;
                const std::vector<std::size_t> passed = PassedOn(d);
                if (passed.empty()) continue;
                all_.push_back({Unqualified(definitions[d].name), passed, d});
                grew = true;
            }
        }
    }

    // What connects through the call, in the call's file.
    std::vector<const Connector*> Of(const Call& call, std::size_t file) const {
        static const std::regex handlerSlot(R"(^Set\w*Handler$)");
        static const Connector slot{"", {}};
        std::vector<const Connector*> found;
        if (std::regex_match(call.name, handlerSlot)) found.push_back(&slot);
        for (const Connector& connector : all_) {
            if (connector.name != call.name) continue;
            if (connector.definition == SIZE_MAX) {
                found.push_back(&connector);
                continue;
            }
            const Definition& helper = definitions_[connector.definition];
            const std::size_t arguments = Pieces(codes_[file], call.open, false).size();
            if (call.through == Call::Through::Name && (!helper.lambda || helper.file == file) &&
                arguments >= helper.required && arguments <= helper.parameters.size())
                found.push_back(&connector);
        }
        return found;
    }

    // The arguments of a connecting call that give its handler, as [begin, end) positions.
    std::vector<std::pair<std::size_t, std::size_t>> HandlerParts(const Call& call, std::size_t file,
                                                                  const Connector& connector) const {
        const std::vector<std::pair<std::size_t, std::size_t>> arguments = Pieces(codes_[file], call.open, false);
        if (connector.handlers.empty()) return arguments;
        std::vector<std::pair<std::size_t, std::size_t>> chosen;
        for (std::size_t index : connector.handlers) {
            if (index < arguments.size()) chosen.push_back(arguments[index]);
        }
        return chosen;
    }

    bool IsHelper(std::size_t definition) const {
        return std::any_of(all_.begin(), all_.end(), [definition](const Connector& c) { return c.definition == definition; });
    }

private:
    // The parameters of the definition that a connecting call in its body is given as its handler.
    std::vector<std::size_t> PassedOn(std::size_t d) const {
        static const std::regex identifier(R"(\b(\w+)\b)");
        const Definition& helper = definitions_[d];
        const std::string& code = codes_[helper.file];
        std::vector<std::size_t> passed;
        for (const Call& call : CallsIn(code, helper.body, helper.end)) {
            for (const Connector* connector : Of(call, helper.file)) {
                for (const auto& [begin, end] : HandlerParts(call, helper.file, *connector)) {
                    const std::string part = code.substr(begin, end - begin);
                    for (auto it = std::sregex_iterator(part.begin(), part.end(), identifier); it != std::sregex_iterator();
                         ++it) {
                        const auto parameter = std::find(helper.parameters.begin(), helper.parameters.end(), it->str(1));
                        const auto index = static_cast<std::size_t>(parameter - helper.parameters.begin());
                        if (parameter != helper.parameters.end() &&
                            std::find(passed.begin(), passed.end(), index) == passed.end())
                            passed.push_back(index);
                    }
                }
            }
        }
        return passed;
    }

    const std::vector<std::string>& codes_;
    const std::vector<Definition>& definitions_;
    std::vector<Connector> all_ = {{"ConnectGuarded", {4, 5}}};
};

// The member-function pointers (&Class::Method) from begin to end whose class is one of classes
// (those of these sources; Qt's and the core's are not read): where each stands, its qualified name.
std::vector<std::pair<std::size_t, std::string>> MemberPointers(const std::string& code, std::size_t begin,
                                                                std::size_t end, const std::vector<std::string>& classes) {
    static const std::regex memberPointer(R"(&\s*((?:\w+\s*::\s*)+)(\w+)\b(?!\s*\())");
    std::vector<std::pair<std::size_t, std::string>> found;
    const auto first = code.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last = code.begin() + static_cast<std::ptrdiff_t>(end);
    for (auto it = std::sregex_iterator(first, last, memberPointer); it != std::sregex_iterator(); ++it) {
        std::string owner = it->str(1);
        owner.erase(std::remove_if(owner.begin(), owner.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
                    owner.end());
        owner.erase(owner.size() - 2);
        const bool ours = std::any_of(classes.begin(), classes.end(), [&](const std::string& c) {
            return EndsWithName(c, owner) || EndsWithName(owner, c);
        });
        if (ours) found.push_back({begin + static_cast<std::size_t>(it->position(0)), owner + "::" + it->str(2)});
    }
    return found;
}

// What the scan of guarded connections found: guards where a connection's handler runs, and
// handlers named that it could not find.
struct InnerGuardScan {
    std::vector<Entry> guards;
    std::vector<Entry> unfound;  // the handler's name where it was named
};

// A guard written where a guarded connection's handler runs (a try block, a call of Guarded or
// RunGuarded): it ends the error before the connection's restore step can put back what the
// handler changed, so the handler gives its restore step to the connection instead. Looked for in
// the roots, in the handler each names and in the functions that handler calls, defined in its
// unit (the .h and .cpp of one name); not further. A root names its handler by a call or a lambda
// variable (defined in the root's unit), by a member-function pointer to a class of these sources,
// or, a table row, by its handler object's method (both defined anywhere, every definition of the
// name followed); one of the last two that is not found is told, so that none goes unread.
InnerGuardScan InnerGuards(const std::vector<Source>& sources, const std::vector<HandlerTable>& tables = {}) {
    std::vector<std::string> codes;
    std::vector<std::string> units;
    std::vector<std::string> classes;
    for (const Source& source : sources) {
        codes.push_back(CodeOnly(source.text));
        units.push_back(fs::path(source.file).replace_extension().generic_string());
        for (const std::string& name : ScopesOf(codes.back()).classes) {
            if (!name.empty()) classes.push_back(name);
        }
    }
    const std::vector<Definition> definitions = DefinitionsOf(codes);
    for (const Definition& definition : definitions) {
        const std::size_t colons = definition.name.rfind("::");
        if (colons != std::string::npos) classes.push_back(definition.name.substr(0, colons));
    }

    const Connectors connectors(codes, definitions);

    std::vector<Root> roots;
    for (std::size_t f = 0; f < codes.size(); ++f) {
        const std::string& code = codes[f];
        for (const Call& call : CallsIn(code, 0, code.size())) {
            const std::vector<const Connector*> connecting = connectors.Of(call, f);
            if (connecting.empty() || OpensABody(code, call.open)) continue;  // a definition, not a call
            Root root{f, call.at, Closing(code, call.open), {}, false};
            for (const Connector* connector : connecting) {
                for (const auto& part : connectors.HandlerParts(call, f, *connector)) root.handlers.push_back(part);
            }
            roots.push_back(std::move(root));
        }
        for (const HandlerTable& table : tables) {
            if (sources[f].file != table.file) continue;
            for (Root& row : TableRows(code, f, table.name)) roots.push_back(std::move(row));
        }
    }

    static const std::regex guard(R"((?:^|[^\w])(try\s*\{|(?:Run)?Guarded\s*\())");
    InnerGuardScan scan;
    const auto add = [](std::vector<Entry>& entries, Entry entry) {
        for (const Entry& had : entries) {
            if (had.file == entry.file && had.line == entry.line && had.text == entry.text) return;
        }
        entries.push_back(std::move(entry));
    };
    // Every guard in a followed function's body, each at its own line.
    const auto guardsIn = [&](const Definition& definition) {
        const std::string& code = codes[definition.file];
        const auto first = code.begin() + static_cast<std::ptrdiff_t>(definition.body);
        const auto last = code.begin() + static_cast<std::ptrdiff_t>(definition.end);
        for (auto it = std::sregex_iterator(first, last, guard); it != std::sregex_iterator(); ++it) {
            const std::size_t at = definition.body + static_cast<std::size_t>(it->position(1));
            const std::size_t lineEnd = std::min(code.find('\n', at), code.size());
            std::string line = OneLine(code.substr(at, lineEnd - at));
            line.erase(line.find_last_not_of(' ') + 1);
            add(scan.guards, {sources[definition.file].file, LineOf(code, at), definition.name + ": " + line});
        }
    };
    // A handler and the functions it calls in its unit.
    const auto follow = [&](std::size_t handler) {
        const Definition& named = definitions[handler];
        guardsIn(named);
        for (std::size_t helper :
             Named(codes[named.file], named.body, named.end, units[named.file], units, definitions, false).definitions)
            guardsIn(definitions[helper]);
    };
    for (const Root& root : roots) {
        const std::string& code = codes[root.file];
        const std::string file = sources[root.file].file;
        const std::string text = code.substr(root.start, root.end - root.start);
        if (std::regex_search(text, guard)) add(scan.guards, {file, LineOf(code, root.start), OneLine(text)});
        const Naming named = Named(code, root.start, root.end, units[root.file], units, definitions, root.throughObjects);
        for (std::size_t handler : named.definitions) {
            if (!connectors.IsHelper(handler)) follow(handler);
        }
        for (const auto& [at, name] : named.missing) add(scan.unfound, {file, LineOf(code, at), name});
        for (const auto& [begin, end] : root.handlers) {
            for (const auto& [at, name] : MemberPointers(code, begin, end, classes)) {
                bool any = false;
                for (std::size_t d = 0; d < definitions.size(); ++d) {
                    if (!definitions[d].lambda && EndsWithName(definitions[d].name, name)) {
                        follow(d);
                        any = true;
                    }
                }
                if (!any) add(scan.unfound, {file, LineOf(code, at), name});
            }
        }
    }
    return scan;
}

// Reviewed: each cannot throw, or reaches only handlers that are themselves guarded.
struct Allowed {
    const char* file;
    const char* text;  // the start of the entry's text
    const char* why;
};
const Allowed kAllowed[] = {
    {"src/ui/containerexit.cpp", "connect(qApp, &QApplication::focusChanged",
     "only compares widgets and emits exited, whose handlers are connected through the guard"},
    {"src/ui/containerexit.cpp", "ContainerWatcher::eventFilter",
     "only emits clicked, whose handlers are connected through the guard"},
    {"src/ui/maskedfield.cpp", "MaskedField::eventFilter",
     "aligns the text and emits exited (handlers connected through the guard); the key rules are "
     "pure checks of one typed character"},
    {"src/ui/maskedfield.cpp", "MemoField::eventFilter", "only emits exited, whose handlers are connected through the guard"},
    {"src/ui/clusteredit.cpp", "TClusterEditForm::eventFilter", "sets the list's grid size from its width"},
    {"src/ui/qtext.h", "resizeEvent", "shortens the label's own text to its width"},
    {"src/ui/fetchrunner.cpp", "connect(CancelButton, &QPushButton::clicked, this, &FetchBusyDialog::reject)",
     "the busy box's reject only raises the abort flag and relabels the box"},
    {"src/ui/fetchrunner.cpp", "FetchBusyDialog::reject", "only raises the abort flag and relabels the box"},
    {"src/ui/fetchrunner.cpp", "QMetaObject::invokeMethod(&loop, &QEventLoop::quit", "ends a local event loop"},
    {"src/ui/fetchrunner.cpp", "QObject::connect(&backstop, &QTimer::timeout",
     "reads a flag and ends a local event loop"},
    {"src/ui/tgas_import.cpp", "TTGASImportForm::reject", "only hides the dialog; a running load goes on"},
    {"src/ui/dr2relay.cpp", "QMetaObject::invokeMethod(", "every relayed report runs through its dialog's Guarded"},
};

// The tables whose rows' handlers a guarded connection calls.
const HandlerTable kHandlerTables[] = {
    {"src/ui/datamenus.cpp", "kRows",
     "each item of the Import, Export, Tools and Position menus runs its row's handler, which calls the handler "
     "object's method"},
};

// Reviewed guards where a guarded connection's handler runs, none of them a handler's guard.
const Allowed kAllowedInner[] = {
    {"src/ui/stardataedit.cpp", "ConnectGuarded(prompter_, sender, signal, this, [this, handler] { Guarded(",
     "the star data frame's own guard keeps one save from starting inside another and clears its flag on an error"},
    {"src/ui/listcheckdialog.cpp", "ListCheckDialog::OKButtonClick: try {",
     "the check dialog's ended run: a run whose start failed has ended failed and told why; the catch only "
     "stops the handler"},
    {"src/ui/listcheckdialog.cpp", "ListCheckDialog::RunStep: try {",
     "the check dialog's ended run: a slice that failed has ended the run failed and told why"},
    {"src/ui/listcheckdialog.cpp", "ListCheckDialog::PauseResumeBtnClick: try {",
     "the check dialog's ended run: a resume that failed has ended the run failed and told why"},
    {"src/ui/listcheckdialog.cpp", "ListCheckDialog::CancelButtonClick: try {",
     "the check dialog's Escape path: the check is cancelled all the same, only its report could not be written, "
     "which is told"},
    {"src/ui/listcheckdialog.cpp", "ListCheckDialog::reject: RunGuarded(",
     "the check dialog's Escape path: Escape and the close box call reject outside any connection"},
    {"src/ui/importdataform.cpp", "TImportForm::reject: RunGuarded(",
     "the import dialog's Escape path: Escape and the close box call reject outside any connection; the dialog "
     "closes even when cancelling the run failed"},
    {"src/ui/importdataform.cpp", "TImportForm::LoadDataButtonClick: try {",
     "the import dialog's local recovery: a file that cannot be read is told, and the dialog goes on without rows"},
    {"src/ui/importdataform.cpp", "TImportForm::RunStep: RunGuarded(",
     "the import dialog's local recovery: a step whose driving failed pauses the run, which the step goes on to "
     "show"},
    {"src/ui/starlocatedit.cpp", "TStarLocatFrame::EnterMPCompMIClick: try {",
     "the star location frame's arithmetic catch: components too large to combine are out of range, told as not "
     "set"},
    {"src/ui/lookupmenus.cpp", "LookupMenus::Run: try {",
     "not a guard: it shows the current system again and throws the error on to the connection"},
};

bool IsAllowed(const Entry& entry, const Allowed& allowed) {
    return entry.file == allowed.file && entry.text.rfind(allowed.text, 0) == 0;
}

TEST(HandlerGuardScan, FindsConnectionsQueuedCallsAndHandlersThatBypassTheGuard) {
    struct Case {
        const char* source;
        std::size_t unguarded;
    };
    const Case cases[] = {
        {"connect(button, &QPushButton::clicked, this, &Form::Click);", 1},
        {"QObject::connect(&box, &QProgressDialog::canceled, &box, [&] { box.reject(); });", 1},
        {"QTimer::singleShot(0, this, [this] { Step(); });", 1},
        {"QMetaObject::invokeMethod(this, [this] { Step(); }, Qt::QueuedConnection);", 1},
        {"bool Form::event(QEvent* e) {\n  if (e->type() == QEvent::WindowActivate) Refresh();\n  return QDialog::event(e);\n}", 1},
        {"void Form::closeEvent(QCloseEvent* e) { Guarded([&] { Stop(); }); e->accept(); }", 0},
        {"ConnectGuarded(prompter_, button, &QPushButton::clicked, this, [this] { Click(); });", 0},
        {"PostGuarded(prompter_, this, [this] { Step(); });", 0},
        {"disconnect(button, nullptr, this, nullptr);", 0},
        {"// connect(button, &QPushButton::clicked, this, &Form::Click);", 0},
        {"Inform(\"Please connect(the cable)\");", 0},
        {"bool Form::event(QEvent* e);", 0},  // a declaration
    };
    for (const Case& c : cases) EXPECT_EQ(UnguardedEntries("x.cpp", c.source).size(), c.unguarded) << c.source;
}

// The sources of src/ui and src/app (the guard's own left out: it connects and posts through
// Qt), each as its path from the project root and its text.
std::vector<Source> GuiSources() {
    const fs::path root = fs::path(ZORBET_SOURCE_DIR);
    std::vector<fs::path> files;
    for (const char* folder : {"src/ui", "src/app"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") continue;
            if (entry.path().stem() == "qtprompter") continue;
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<Source> sources;
    for (const fs::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream source;
        source << in.rdbuf();
        sources.push_back({fs::relative(path, root).generic_string(), source.str()});
    }
    EXPECT_GT(sources.size(), 50u) << "the GUI sources were not found under " << ZORBET_SOURCE_DIR;
    return sources;
}

// Every entry found that no reviewed exception allows, one a line; each exception must allow
// exactly one entry.
template <std::size_t N>
std::string NotAllowed(const std::vector<Entry>& entries, const Allowed (&allowedList)[N]) {
    std::vector<std::size_t> uses(N, 0);
    std::ostringstream found;
    for (const Entry& entry : entries) {
        bool allowed = false;
        for (std::size_t i = 0; i < N; ++i) {
            if (IsAllowed(entry, allowedList[i])) {
                ++uses[i];
                allowed = true;
            }
        }
        if (!allowed) found << "\n  " << entry.file << ":" << entry.line << ": " << entry.text;
    }
    for (std::size_t i = 0; i < N; ++i) {
        EXPECT_EQ(uses[i], 1u) << "the exception for " << allowedList[i].file << " \"" << allowedList[i].text
                               << "\" should match exactly one entry";
    }
    return found.str();
}

TEST(HandlerGuardScan, EveryHandlerOfTheGuiGoesThroughTheGuard) {
    std::vector<Entry> entries;
    for (const Source& source : GuiSources()) {
        for (Entry& entry : UnguardedEntries(source.file, source.text)) entries.push_back(std::move(entry));
    }
    EXPECT_EQ(NotAllowed(entries, kAllowed), "")
        << "handlers that bypass ConnectGuarded / PostGuarded / RunGuarded";
}

TEST(HandlerGuardScan, FindsAGuardInsideAGuardedConnection) {
    struct Case {
        std::vector<Source> sources;
        std::size_t inner;
        std::vector<std::string> unfound = {};  // "file:line: handler" where each was named
    };
    const std::vector<HandlerTable> tables = {{"menus.cpp", "kRows", "the menus' rows"}};
    // The exit fields of the names frame and the star data frame, connected by member-function
    // pointers through a helper (the star data frame's with its own guard around each).
    const std::string namesFields =
        "void TSystemNamesFrame::ConnectHandlers() {\n"
        "  const auto onExit = [this](auto* field, void (TSystemNamesFrame::*handler)()) {\n"
        "    using Field = std::remove_pointer_t<decltype(field)>;\n"
        "    ConnectGuarded(prompter_, field, &Field::exited, this, [this, handler] { (this->*handler)(); });\n"
        "  };\n"
        "  onExit(mainNameField_, &TSystemNamesFrame::MainSystemNameExit);\n"
        "}\n";
    const std::string starDataFields =
        "void TCoreStarDataFrame::Connect() {\n"
        "  const auto on = [this](auto* sender, auto signal, void (TCoreStarDataFrame::*handler)()) {\n"
        "    ConnectGuarded(prompter_, sender, signal, this,\n"
        "                   [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });\n"
        "  };\n"
        "  on(secMagField_, &MaskedField::exited, &TCoreStarDataFrame::SecMagEditExit);\n"
        "}\n";
    const Case cases[] = {
        {{{"x.cpp", "ConnectGuarded(p, b, &B::clicked, this, [this] { Guarded([this] { Click(); }); });"}}, 1},
        {{{"x.cpp", "ConnectGuarded(p, b, &B::clicked, this, [this] { RunGuarded(p, [this] { Click(); }); });"}}, 1},
        {{{"x.cpp", "ConnectGuarded(p, b, &B::clicked, this, [this] {\n  try {\n    Click();\n  } catch (...) {\n  }\n});"}},
         1},
        {{{"x.cpp", "ConnectGuarded(p, b, &B::clicked, this, [this] { Click(); }, [this] { Restore(); });"}}, 0},
        {{{"x.cpp", "ConnectGuarded(p, b, &B::clicked, this, [this] { PostGuarded(p, this, [this] { Step(); }); });"}},
         0},
        {{{"x.cpp", "ConnectGuarded(p, b, &B::clicked, this, [this] { Retry(); entry(); });"}}, 0},
        {{{"x.cpp", "ConnectGuarded(p, b, &B::clicked, this, [this] { Click(); });  // not Guarded(...) nor try {}"}}, 0},
        {{{"x.cpp", "void F() { try { Click(); } catch (...) {} }"}}, 0},  // not a connection's handler

        // The handler a connection names, defined in the same file, is followed: a guard in its
        // body is found, one in each handler that has one.
        {{{"x.cpp",
           "Form::Form() { ConnectGuarded(p, b, &B::clicked, this, [this] { Click(); }); }\n"
           "void Form::Click() {\n  try {\n    Save();\n  } catch (const std::exception& e) {\n    Tell(e.what());\n  }\n}"}},
         1},
        {{{"x.cpp",
           "Form::Form() {\n  ConnectGuarded(p, a, &A::exited, this, [this] { if (ready_) Exit(1); });\n"
           "  ConnectGuarded(p, b, &B::clicked, this, [this] { Click(); });\n}\n"
           "void Form::Exit(int band) { Guarded([&] { Save(band); }); }\n"
           "void Form::Click() { RunGuarded(p, [this] { Save(0); }, [this] { Show(); }); }"}},
         2},
        // A handler given as a lambda kept in a variable.
        {{{"x.cpp",
           "Form::Form() {\n  auto saveAll = [this] { Guarded([this] { Save(); }); };\n"
           "  ConnectGuarded(p, b, &B::clicked, this, saveAll);\n}"}},
         1},
        // A named handler without a guard is fine, and so is a guard in a function it does not call.
        {{{"x.cpp",
           "Form::Form() { ConnectGuarded(p, b, &B::clicked, this, [this] { Click(); }); }\n"
           "void Form::Click() { Save(); }\nvoid Form::Save() { list_.Save(); }\n"
           "void Form::Other() { try { Save(); } catch (...) {} }"}},
         0},
        // A named handler defined in another file is not followed.
        {{{"x.cpp", "Form::Form() { ConnectGuarded(p, b, &B::clicked, this, [this] { Click(); }); }"},
          {"y.cpp", "void Form::Click() { try { Save(); } catch (...) {} }"}},
         0},
        // A helper the handler calls is followed one call deep; a helper two calls deep is not.
        {{{"x.cpp",
           "Form::Form() { ConnectGuarded(p, b, &B::clicked, this, [this] { Click(); }); }\n"
           "void Form::Click() { Start(); }\nvoid Form::Start() { try { Load(); } catch (...) {} }"}},
         1},
        {{{"x.cpp",
           "Form::Form() { ConnectGuarded(p, b, &B::clicked, this, [this] { Click(); }); }\n"
           "void Form::Click() { Start(); }\nvoid Form::Start() { Load(); }\n"
           "void Form::Load() { try { Read(); } catch (...) {} }"}},
         0},
        // A callback given to a frame's handler slot runs inside that frame's guarded connection,
        // and so does the handler it names.
        {{{"x.cpp",
           "void Window::Install() {\n  frame_->SetMoveHandler([this](Frame& f) { Guarded([this, &f] { Move(f); }); });\n}"}},
         1},
        {{{"x.cpp",
           "void Window::Install() { frame_->SetUseHandler([this](Frame& f) { Use(f); }); }\n"
           "void Window::Use(Frame& f) { try { f.Apply(); } catch (...) {} }"}},
         1},
        {{{"x.cpp",
           "void Window::Install() { frame_->SetUseHandler([this](Frame& f) { Use(f); }); }\n"
           "void Window::Use(Frame& f) { f.Apply(); }"}},
         0},
        // The definition of a handler slot is no callback given to it.
        {{{"x.cpp", "void Frame::SetUseHandler(Handler handler) { try { use_ = handler; } catch (...) {} }"}}, 0},
        // A table row's handler calls its handler object's method, followed into that object's file.
        {{{"menus.cpp", "const Row kRows[] = {\n  {\"Find\", [](H& h) { h.tools.FindClick(); }},\n};"},
          {"tools.cpp", "void Tools::FindClick() { Guarded([this] { Find(); }); }"}},
         1},
        {{{"menus.cpp", "const Row kRows[] = {\n  {\"Find\", [](H& h) { h.tools.FindClick(); }},\n};"},
          {"tools.cpp", "void Tools::FindClick() { Find(); }"}},
         0},
        // A handler named by a member-function pointer, given to the connection or to a helper that
        // connects what it is given, is followed.
        {{{"x.cpp",
           "Form::Form() { ConnectGuarded(p, b, &B::clicked, this, &Form::Click); }\n"
           "void Form::Click() { try { Save(); } catch (...) {} }"}},
         1},
        {{{"names.cpp",
           namesFields +
           "void TSystemNamesFrame::MainSystemNameExit() {\n"
           "  try {\n    if (system->SetMainName(Typed())) mainNameField_->ClearModified();\n  } catch (...) {\n  }\n"
           "  RefreshSystemName();\n}"}},
         1},
        {{{"stardata.cpp",
           starDataFields +
           "void TCoreStarDataFrame::SecMagEditExit() {\n"
           "  if (star_ == nullptr) return;\n"
           "  try {\n    if (!SaveFainterMagnitude()) prompter_.Inform(kFainterMessage);\n  } catch (...) {\n  }\n}"},
          {"stardata.h", "class MaskedField : public QObject {\nsignals:\n  void exited();\n};"}},
         2},  // the frame's own guard, and the planted one
        {{{"stardata.cpp",
           starDataFields +
           "void TCoreStarDataFrame::SecMagEditExit() {\n"
           "  if (star_ == nullptr) return;\n"
           "  if (!SaveFainterMagnitude()) prompter_.Inform(kFainterMessage);\n}"},
          {"stardata.h", "class MaskedField : public QObject {\nsignals:\n  void exited();\n};"}},
         1},  // the frame's own guard only
        // A helper method that connects, declared in a header and called in another file.
        {{{"dialog.h",
           "class Dialog : public QDialog {\nprotected:\n  template <class S, class G>\n"
           "  void ConnectHandler(S* sender, G signal, std::function<void()> handler) {\n"
           "    ConnectGuarded(p, sender, signal, this, std::move(handler), [this] { RestoreControls(); });\n  }\n};"},
          {"picker.cpp",
           "Picker::Picker() { ConnectHandler(StartBtn, &QPushButton::clicked, [this] { StartClick(); }); }\n"
           "void Picker::StartClick() { try { Start(); } catch (...) {} }"}},
         1},
        // Every definition of an overloaded or twice-defined name is followed.
        {{{"x.cpp",
           "Form::Form() { ConnectGuarded(p, b, &B::clicked, this, &Form::Exit); }\n"
           "void Form::Exit() { Save(); }\nvoid Form::Exit(int band) { try { Save(band); } catch (...) {} }"}},
         1},
        // A table row's handler defined in its class in a header, and what it calls in that
        // header's .cpp.
        {{{"menus.cpp", "const Row kRows[] = {\n  {\"Simbad\", [](H& h) { h.lookups.SimbadURLDataClick(); }},\n};"},
          {"lookups.h",
           "class Lookups {\npublic:\n  void SimbadURLDataClick() { try { SimbadAddress(false); } catch (...) {} }\n};"}},
         1},
        {{{"menus.cpp", "const Row kRows[] = {\n  {\"Simbad\", [](H& h) { h.lookups.SimbadURLDataClick(); }},\n};"},
          {"lookups.h", "class Lookups {\npublic:\n  void SimbadURLDataClick() { SimbadAddress(false); }\n};"},
          {"lookups.cpp", "void Lookups::SimbadAddress(bool ids) { try { Fetch(ids); } catch (...) {} }"}},
         1},
        {{{"menus.cpp", "const Row kRows[] = {\n  {\"Find\", [](H& h) { h.tools.FindClick(); }},\n};"},
          {"tools.cpp", "void Tools::FindClick() { Find(); }"},
          {"finder.cpp", "void Finder::FindClick() { try { Find(); } catch (...) {} }"}},
         1},
        // A handler named that has no definition in the sources is told with where it was named;
        // a signal or a member of a class of Qt or of the core is no handler of these sources.
        {{{"x.h", "class Form : public QWidget {\n  void Click();\n};"},
          {"x.cpp", "void Form::Show() {\n  ConnectGuarded(p, b, &B::clicked, this,\n                 &Form::Click);\n}"}},
         0,
         {"x.cpp:3: Form::Click"}},
        {{{"names.cpp", namesFields}}, 0, {"names.cpp:6: TSystemNamesFrame::MainSystemNameExit"}},
        {{{"menus.cpp", "const Row kRows[] = {\n  {\"Find\", [](H& h) { h.tools.FindClick(); }},\n};"}},
         0,
         {"menus.cpp:2: FindClick"}},
        {{{"x.cpp",
           "Form::Form() {\n  ConnectGuarded(p, this, &Form::changed, this, &Form::Click);\n"
           "  ConnectGuarded(p, b, &QPushButton::clicked, this, &QWidget::close);\n}\n"
           "void Form::Click() { Save(); }"}},
         0},
        {{{"menus.cpp", "const Row kRows[] = {\n  {\"Find\", [](H& h) { h.tools.RunCommand(&DataCommands::FindByName); }},\n};"},
          {"tools.cpp", "void Tools::RunCommand(void (zb::DataCommands::*command)()) { (commands_.*command)(); }"}},
         0},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const Source& source : c.sources) shown += source.file + ": " + source.text + "\n";
        const InnerGuardScan scan = InnerGuards(c.sources, tables);
        EXPECT_EQ(scan.guards.size(), c.inner) << shown;
        std::vector<std::string> unfound;
        for (const Entry& entry : scan.unfound) unfound.push_back(entry.file + ":" + std::to_string(entry.line) + ": " + entry.text);
        EXPECT_EQ(unfound, c.unfound) << shown;
    }
}

TEST(HandlerGuardScan, NoGuardSitsInsideAGuardedConnection) {
    const std::vector<Source> sources = GuiSources();
    for (const HandlerTable& table : kHandlerTables) {
        const auto file = std::find_if(sources.begin(), sources.end(), [&](const Source& s) { return s.file == table.file; });
        ASSERT_NE(file, sources.end()) << table.file;
        EXPECT_FALSE(TableRows(CodeOnly(file->text), 0, table.name).empty())
            << "the handler table " << table.name << " was not found in " << table.file;
    }
    const InnerGuardScan scan = InnerGuards(sources, {std::begin(kHandlerTables), std::end(kHandlerTables)});
    EXPECT_EQ(NotAllowed(scan.guards, kAllowedInner), "")
        << "handlers connected through ConnectGuarded that guard themselves too; give the connection their "
           "restore step instead";
    std::ostringstream unfound;
    for (const Entry& entry : scan.unfound) unfound << "\n  " << entry.file << ":" << entry.line << ": " << entry.text;
    EXPECT_EQ(unfound.str(), "") << "handlers named where a guarded connection runs them whose definition the scan "
                                    "cannot find in src/ui and src/app, so it cannot read them";
}

}  // namespace
