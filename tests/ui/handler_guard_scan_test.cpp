// Every way the event loop calls into the GUI's own code goes through the one guard
// (ConnectGuarded, PostGuarded, RunGuarded): read from the sources of src/ui and src/app, so a
// new connection, queued call, timer or event handler that bypasses it fails here. The few
// reviewed exceptions are listed below with why each cannot throw. A handler connected through
// ConnectGuarded does not guard itself a second time inside the connection.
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

// A guard written inside the handler that ConnectGuarded connects (a try block, a call of
// Guarded or RunGuarded): it ends the error before the connection's restore step can put back
// what the handler changed, so the handler gives its restore step to the connection instead.
std::vector<Entry> InnerGuards(const std::string& file, const std::string& source) {
    const std::string code = CodeOnly(source);
    std::vector<Entry> found;
    static const std::regex connection(R"((?:^|[^\w])(ConnectGuarded)\s*\()");
    static const std::regex guard(R"((?:^|[^\w])(?:try\s*\{|(?:Run)?Guarded\s*\())");
    for (auto it = std::sregex_iterator(code.begin(), code.end(), connection); it != std::sregex_iterator(); ++it) {
        const std::size_t start = static_cast<std::size_t>(it->position(1));
        const std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0) - 1);
        const std::string arguments = code.substr(open, Closing(code, open) - open);
        if (std::regex_search(arguments, guard)) {
            found.push_back({file, LineOf(code, start), OneLine(code.substr(start, Closing(code, open) - start))});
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
    {"src/ui/tgas_import.cpp", "TTGASImportForm::reject", "only hides the dialog; a running load goes on"},
    {"src/ui/dr2relay.cpp", "QMetaObject::invokeMethod(", "every relayed report runs through its dialog's Guarded"},
};

// Reviewed guards inside a guarded connection. (The names frame's guard around its use-name
// callback is not a connection's handler: the catalogue-ID frame calls it.)
const Allowed kAllowedInner[] = {
    {"src/ui/stardataedit.cpp", "ConnectGuarded(prompter_, sender, signal, this, [this, handler] { Guarded(",
     "the star data frame's own guard keeps one save from starting inside another and clears its flag on an error"},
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
std::vector<std::pair<std::string, std::string>> GuiSources() {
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
    std::vector<std::pair<std::string, std::string>> sources;
    for (const fs::path& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream source;
        source << in.rdbuf();
        sources.emplace_back(fs::relative(path, root).generic_string(), source.str());
    }
    return sources;
}

// Every entry found in the GUI's sources by find that no reviewed exception allows, one a line;
// each exception must allow exactly one entry.
template <std::size_t N>
std::string NotAllowed(std::vector<Entry> (*find)(const std::string&, const std::string&),
                       const Allowed (&allowedList)[N]) {
    const auto sources = GuiSources();
    EXPECT_GT(sources.size(), 50u) << "the GUI sources were not found under " << ZORBET_SOURCE_DIR;
    std::vector<std::size_t> uses(N, 0);
    std::ostringstream found;
    for (const auto& [file, source] : sources) {
        for (const Entry& entry : find(file, source)) {
            bool allowed = false;
            for (std::size_t i = 0; i < N; ++i) {
                if (IsAllowed(entry, allowedList[i])) {
                    ++uses[i];
                    allowed = true;
                }
            }
            if (!allowed) found << "\n  " << entry.file << ":" << entry.line << ": " << entry.text;
        }
    }
    for (std::size_t i = 0; i < N; ++i) {
        EXPECT_EQ(uses[i], 1u) << "the exception for " << allowedList[i].file << " \"" << allowedList[i].text
                               << "\" should match exactly one entry";
    }
    return found.str();
}

TEST(HandlerGuardScan, EveryHandlerOfTheGuiGoesThroughTheGuard) {
    EXPECT_EQ(NotAllowed(UnguardedEntries, kAllowed), "")
        << "handlers that bypass ConnectGuarded / PostGuarded / RunGuarded";
}

TEST(HandlerGuardScan, FindsAGuardInsideAGuardedConnection) {
    struct Case {
        const char* source;
        std::size_t inner;
    };
    const Case cases[] = {
        {"ConnectGuarded(p, b, &B::clicked, this, [this] { Guarded([this] { Click(); }); });", 1},
        {"ConnectGuarded(p, b, &B::clicked, this, [this] { RunGuarded(p, [this] { Click(); }); });", 1},
        {"ConnectGuarded(p, b, &B::clicked, this, [this] {\n  try {\n    Click();\n  } catch (...) {\n  }\n});", 1},
        {"ConnectGuarded(p, b, &B::clicked, this, [this] { Click(); }, [this] { Restore(); });", 0},
        {"ConnectGuarded(p, b, &B::clicked, this, [this] { PostGuarded(p, this, [this] { Step(); }); });", 0},
        {"ConnectGuarded(p, b, &B::clicked, this, [this] { Retry(); entry(); });", 0},
        {"ConnectGuarded(p, b, &B::clicked, this, [this] { Click(); });  // not Guarded(...) nor try {}", 0},
        {"void F() { try { Click(); } catch (...) {} }", 0},  // not a connection's handler
    };
    for (const Case& c : cases) EXPECT_EQ(InnerGuards("x.cpp", c.source).size(), c.inner) << c.source;
}

TEST(HandlerGuardScan, NoGuardSitsInsideAGuardedConnection) {
    EXPECT_EQ(NotAllowed(InnerGuards, kAllowedInner), "")
        << "handlers connected through ConnectGuarded that guard themselves too; give the connection their "
           "restore step instead";
}

}  // namespace
