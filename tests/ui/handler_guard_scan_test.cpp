// Every way the event loop calls into the GUI's own code goes through the one guard
// (ConnectGuarded, PostGuarded, RunGuarded): read from the sources of src/ui and src/app, so a
// new connection, queued call, timer or event handler that bypasses it fails here. The few
// reviewed exceptions are listed below with why each cannot throw. A handler connected through
// ConnectGuarded does not guard itself a second time: not in the connection, nor in the handler
// it names or a function that handler calls, nor in a callback of a frame's handler slot or a row
// of the data menus' table that the connection calls.
#include <gtest/gtest.h>

#include <algorithm>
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
    const char closing = opening == '(' ? ')' : '}';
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
// the row's handler, which calls a method of a handler object defined in that object's file).
struct HandlerTable {
    const char* file;
    const char* name;  // the table's variable
    const char* why;
};

// A function defined with a body at namespace level, or a lambda kept in a variable: what a
// handler may name.
struct Definition {
    std::string name;       // as written at its definition ("Form::Click", "saveAll")
    bool lambda = false;
    std::size_t file = 0;   // index into the sources
    std::size_t body = 0;   // its opening brace
    std::size_t end = 0;    // just past its closing brace
};

// The guard machinery itself: a call of it is a guard, not a handler to follow.
bool IsGuardCall(const std::string& name) {
    return name == "Guarded" || name == "RunGuarded" || name == "ConnectGuarded" || name == "PostGuarded";
}

// For each position of code, whether it stands outside every brace but those of namespaces.
std::vector<bool> AtNamespaceLevel(const std::string& code) {
    std::vector<bool> level(code.size() + 1, true);
    std::vector<bool> braces;  // true: a namespace's
    int others = 0;
    static const std::regex namespaceHead(R"(namespace(\s+[\w:]+)?\s*$)");
    std::size_t statementStart = 0;
    for (std::size_t i = 0; i < code.size(); ++i) {
        level[i] = others == 0;
        const char c = code[i];
        if (c == '{') {
            const bool isNamespace =
                std::regex_search(code.substr(statementStart, i - statementStart), namespaceHead);
            braces.push_back(isNamespace);
            if (!isNamespace) ++others;
            statementStart = i + 1;
        } else if (c == '}') {
            if (!braces.empty()) {
                if (!braces.back()) --others;
                braces.pop_back();
            }
            statementStart = i + 1;
        } else if (c == ';') {
            statementStart = i + 1;
        }
    }
    return level;
}

// Whether the parenthesis at open closes a function's parameters with its body after them.
bool OpensABody(const std::string& code, std::size_t open) {
    static const std::regex tail(R"(^\s*(?:(?:const|noexcept|override|final)\s*)*(?:->[^{;]*)?$)");
    const std::size_t afterParameters = Closing(code, open);
    const std::size_t brace = code.find_first_of("{;,)", afterParameters);
    return brace != std::string::npos && code[brace] == '{' &&
           std::regex_search(code.substr(afterParameters, brace - afterParameters), tail);
}

// The functions each source defines at namespace level, and the lambdas it keeps in variables.
std::vector<Definition> DefinitionsOf(const std::vector<std::string>& codes) {
    std::vector<Definition> found;
    static const std::regex head(R"(\b((?:\w+::)*~?\w+)\s*\()");
    static const std::regex lambda(R"(\bauto\s*&?\s*(\w+)\s*=\s*\[)");
    for (std::size_t f = 0; f < codes.size(); ++f) {
        const std::string& code = codes[f];
        const std::vector<bool> level = AtNamespaceLevel(code);
        for (auto it = std::sregex_iterator(code.begin(), code.end(), head); it != std::sregex_iterator(); ++it) {
            const std::size_t start = static_cast<std::size_t>(it->position(1));
            const std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0) - 1);
            if (!level[start] || !OpensABody(code, open)) continue;
            const std::size_t brace = code.find('{', Closing(code, open));
            found.push_back({it->str(1), false, f, brace, Closing(code, brace)});
        }
        for (auto it = std::sregex_iterator(code.begin(), code.end(), lambda); it != std::sregex_iterator(); ++it) {
            const std::size_t brace = code.find('{', static_cast<std::size_t>(it->position(0) + it->length(0)));
            if (brace == std::string::npos) continue;
            found.push_back({it->str(1), true, f, brace, Closing(code, brace)});
        }
    }
    return found;
}

// The last part of a qualified name.
std::string Unqualified(const std::string& name) {
    const std::size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

// The definitions that text names in file: functions it calls by their bare name (or through
// this) and lambda variables it names, defined in file; with throughObjects also the methods it
// calls through an object (a.b.Method(), p->Method()) wherever the one definition of that name is.
std::vector<std::size_t> Named(const std::string& text, std::size_t file, const std::vector<Definition>& definitions,
                               bool throughObjects) {
    std::vector<std::size_t> named;
    const auto add = [&](std::size_t index) {
        if (std::find(named.begin(), named.end(), index) == named.end()) named.push_back(index);
    };
    static const std::regex call(R"((?:^|[^\w.:>])(?:this\s*->\s*)?(\w+)\s*\()");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), call); it != std::sregex_iterator(); ++it) {
        const std::string name = it->str(1);
        if (IsGuardCall(name)) continue;
        for (std::size_t d = 0; d < definitions.size(); ++d) {
            if (definitions[d].file == file && Unqualified(definitions[d].name) == name) add(d);
        }
    }
    static const std::regex word(R"(\b(\w+)\b)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it) {
        for (std::size_t d = 0; d < definitions.size(); ++d) {
            const Definition& definition = definitions[d];
            if (definition.lambda && definition.file == file && definition.name == it->str(1)) add(d);
        }
    }
    if (throughObjects) {
        static const std::regex method(R"((?:\.|->)\s*(\w+)\s*\()");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), method); it != std::sregex_iterator(); ++it) {
            std::vector<std::size_t> members;
            for (std::size_t d = 0; d < definitions.size(); ++d) {
                if (definitions[d].name.find("::") != std::string::npos && Unqualified(definitions[d].name) == it->str(1))
                    members.push_back(d);
            }
            if (members.size() == 1) add(members.front());
        }
    }
    return named;
}

// Where a guarded connection hands control to the GUI's own code: the connection itself, a
// callback given to a frame's handler slot (Set...Handler), which a connection of that frame
// calls, and a row of a handler table.
struct Root {
    std::size_t file = 0;
    std::size_t start = 0;  // where its text starts in the file's code
    std::string text;
    bool throughObjects = false;  // a table row calls its handler object's method
};

// The lambdas in the initialiser of the table called name in code, as roots.
std::vector<Root> TableRows(const std::string& code, std::size_t file, const std::string& name) {
    std::vector<Root> rows;
    const std::regex head("\\b" + name + R"(\s*\[\s*\]\s*=\s*\{)");
    std::smatch match;
    if (!std::regex_search(code, match, head)) return rows;
    const std::size_t open = static_cast<std::size_t>(match.position(0) + match.length(0) - 1);
    const std::string table = code.substr(0, Closing(code, open));
    static const std::regex lambda(R"(\[[^\[\]]*\]\s*(?:\([^()]*\))?\s*\{)");
    for (auto it = std::sregex_iterator(table.begin() + static_cast<std::ptrdiff_t>(open), table.end(), lambda);
         it != std::sregex_iterator(); ++it) {
        const std::size_t start = open + static_cast<std::size_t>(it->position(0));
        const std::size_t end = Closing(code, start + static_cast<std::size_t>(it->length(0)) - 1);
        rows.push_back({file, start, code.substr(start, end - start), true});
    }
    return rows;
}

// A guard written where a guarded connection's handler runs (a try block, a call of Guarded or
// RunGuarded): it ends the error before the connection's restore step can put back what the
// handler changed, so the handler gives its restore step to the connection instead. Looked for in
// the connection's text, in the callbacks of handler slots and the rows of handler tables, in the
// handler each of these names (defined in the same file; a table row's handler object's method in
// that object's file) and in the functions that handler calls, defined in its file; not further.
std::vector<Entry> InnerGuards(const std::vector<Source>& sources, const std::vector<HandlerTable>& tables = {}) {
    std::vector<std::string> codes;
    for (const Source& source : sources) codes.push_back(CodeOnly(source.text));
    const std::vector<Definition> definitions = DefinitionsOf(codes);

    std::vector<Root> roots;
    static const std::regex rootCall(R"((?:^|[^\w])(ConnectGuarded|Set\w*Handler)\s*\()");
    for (std::size_t f = 0; f < codes.size(); ++f) {
        const std::string& code = codes[f];
        for (auto it = std::sregex_iterator(code.begin(), code.end(), rootCall); it != std::sregex_iterator(); ++it) {
            const std::size_t start = static_cast<std::size_t>(it->position(1));
            const std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0) - 1);
            if (OpensABody(code, open)) continue;  // a definition, not a call
            roots.push_back({f, start, code.substr(start, Closing(code, open) - start), false});
        }
        for (const HandlerTable& table : tables) {
            if (sources[f].file != table.file) continue;
            for (Root& row : TableRows(code, f, table.name)) roots.push_back(std::move(row));
        }
    }

    static const std::regex guard(R"((?:^|[^\w])(try\s*\{|(?:Run)?Guarded\s*\())");
    std::vector<Entry> found;
    const auto add = [&found](Entry entry) {
        for (const Entry& had : found) {
            if (had.file == entry.file && had.line == entry.line && had.text == entry.text) return;
        }
        found.push_back(std::move(entry));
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
            add({sources[definition.file].file, LineOf(code, at), definition.name + ": " + line});
        }
    };
    for (const Root& root : roots) {
        const std::string& code = codes[root.file];
        if (std::regex_search(root.text, guard)) add({sources[root.file].file, LineOf(code, root.start), OneLine(root.text)});
        for (std::size_t handler : Named(root.text, root.file, definitions, root.throughObjects)) {
            const Definition& named = definitions[handler];
            guardsIn(named);
            const std::string body = codes[named.file].substr(named.body, named.end - named.body);
            for (std::size_t helper : Named(body, named.file, definitions, false)) guardsIn(definitions[helper]);
        }
    }
    return found;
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
    };
    const std::vector<HandlerTable> tables = {{"menus.cpp", "kRows", "the menus' rows"}};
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
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const Source& source : c.sources) shown += source.file + ": " + source.text + "\n";
        EXPECT_EQ(InnerGuards(c.sources, tables).size(), c.inner) << shown;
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
    EXPECT_EQ(NotAllowed(InnerGuards(sources, {std::begin(kHandlerTables), std::end(kHandlerTables)}), kAllowedInner), "")
        << "handlers connected through ConnectGuarded that guard themselves too; give the connection their "
           "restore step instead";
}

}  // namespace
