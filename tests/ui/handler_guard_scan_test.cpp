// Every way the event loop calls into the GUI's own code goes through the one guard
// (ConnectGuarded, PostGuarded, RunGuarded): read from every source under src/ui and src/app,
// sub-folders included, so a new connection, queued call, timer or event handler that bypasses
// it fails here. The few reviewed exceptions are listed below with why each cannot throw. A
// handler connected through ConnectGuarded gives its restore step to the connection rather than
// guard itself again, so every guard written there (a try, a call of RunGuarded or of a Guarded)
// is held against a short reviewed list by its file, the definition it stands in and its kind,
// with why it is no second guard inside a guarded handler: a new one fails until it is reviewed,
// and so does an entry whose count of sites no longer holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "test_support.h"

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

// A guard written in the GUI's code: a try, or a call of RunGuarded or of a Guarded.
struct GuardSite {
    std::string file;
    int line = 0;
    std::string kind;  // "try", "RunGuarded" or "Guarded"
    std::string head;  // of the definition it stands in
};

std::string Shown(const GuardSite& site) {
    return site.file + ":" + std::to_string(site.line) + ": " + site.kind + " in " + site.head;
}

// The head on one line, as the list names it: without preprocessor lines, access labels, Qt's
// class macros, a constructor's member initialisers or a function-try-block's try.
std::string HeadText(const std::string& code, std::size_t begin, std::size_t end) {
    std::istringstream lines(code.substr(begin, end - begin));
    std::string head;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos && line[first] != '#') head += line + ' ';
    }
    static const std::regex prefix(
        R"(^\s*(?:(?:(?:public|protected|private)(?:\s+(?:slots|Q_SLOTS))?|signals|Q_SIGNALS)\s*:(?!:)|Q_OBJECT\b|Q_GADGET\b))");
    for (std::smatch match; std::regex_search(head, match, prefix);)
        head.erase(0, static_cast<std::size_t>(match.length(0)));
    int depth = 0;
    bool parameters = false;
    for (std::size_t i = 0; i < head.size(); ++i) {
        const char c = head[i];
        if (c == '(' || c == '[' || c == '<') ++depth;
        if (c == ')' || c == ']' || (c == '>' && (i == 0 || head[i - 1] != '-'))) --depth;
        if (c == ')' && depth == 0) parameters = true;
        const bool single = c == ':' && head[i + 1] != ':' && (i == 0 || head[i - 1] != ':');
        if (single && depth == 0 && parameters) {
            head.erase(i);
            break;
        }
    }
    static const std::regex ends(R"(^\s+|(?:\s+try)?\s*$)");
    return std::regex_replace(OneLine(head), ends, "");
}

// A body standing at namespace or class level (a function's, also an inline method's, a lambda
// variable's or an initialiser's), with its head: what a guard inside it is told by.
struct Body {
    std::size_t close = 0;  // just past its closing brace
    std::string head;
};

std::vector<Body> BodiesOf(const std::string& code) {
    static const std::regex namespaceHead(R"(\bnamespace(\s+[\w:]+)?\s*$)");
    static const std::regex classHead(R"(\b(?:class|struct|union)\s+\w+(?:::\w+)*\s*(?:final\s*)?(?::[^;{}]*)?$)");
    enum class Brace { Namespace, Class, Body, Inner };
    std::vector<Body> bodies;
    std::vector<Brace> open;
    std::size_t headStart = 0;
    bool goesOn = false;  // the last body's head holds for the next: a catch handler, a member initialiser
    for (std::size_t i = 0; i < code.size(); ++i) {
        const bool outside = open.empty() || open.back() == Brace::Namespace || open.back() == Brace::Class;
        if (code[i] == '{') {
            Brace brace = Brace::Inner;
            if (outside) {
                const std::string head = code.substr(headStart, i - headStart);
                if (std::regex_search(head, namespaceHead)) {
                    brace = Brace::Namespace;
                } else if (std::regex_search(head, classHead)) {
                    brace = Brace::Class;
                } else {
                    brace = Brace::Body;
                    bodies.push_back({Closing(code, i), goesOn ? bodies.back().head : HeadText(code, headStart, i)});
                }
                headStart = i + 1;
                goesOn = false;
            }
            open.push_back(brace);
        } else if (code[i] == '}' && !open.empty()) {
            const Brace closed = open.back();
            open.pop_back();
            if (closed == Brace::Inner) continue;
            const std::size_t next = code.find_first_not_of(" \t\r\n", i + 1);
            goesOn = closed == Brace::Body && next != std::string::npos &&
                     (code[next] == ',' || code[next] == '{' || code.compare(next, 5, "catch") == 0);
            if (!goesOn) headStart = i + 1;
        } else if (code[i] == ';' && outside) {
            headStart = i + 1;
            goesOn = false;
        }
    }
    return bodies;
}

// Whether the name at start is declared or defined there rather than called: a type or a
// specifier stands before it, past its qualifiers.
bool Declares(const std::string& code, std::size_t start) {
    static const std::regex before(R"((\w+|->|[^\s\w])\s*(?:\w+\s*(?:<[^;{}()]*>\s*)?::\s*)*$)");
    static const std::regex startsAnExpression(R"(^(?:return|else|do|case|throw|co_return|co_await|co_yield)$)");
    const std::size_t from = start > 200 ? start - 200 : 0;
    const std::string text = code.substr(from, start - from);
    std::smatch match;
    if (!std::regex_search(text, match, before)) return false;
    const std::string token = match.str(1);
    if (token == ">" || token == "*" || token == "&") return true;
    return (std::isalnum(static_cast<unsigned char>(token[0])) != 0 || token[0] == '_') &&
           !std::regex_match(token, startsAnExpression);
}

// The guards of one source, each with the head of the definition it stands in (a lambda's guard
// belongs to the function that holds the lambda; a function-try-block's try to its function).
std::vector<GuardSite> GuardSites(const std::string& file, const std::string& source) {
    const std::string code = CodeOnly(source);
    const std::vector<Body> bodies = BodiesOf(code);
    static const std::regex guard(R"(\b(try)\b|\b(RunGuarded|Guarded)\s*(?:<[^;{}()]*>\s*)?\()");
    std::vector<GuardSite> sites;
    for (auto it = std::sregex_iterator(code.begin(), code.end(), guard); it != std::sregex_iterator(); ++it) {
        const std::size_t at = static_cast<std::size_t>(it->position(0));
        if (!(*it)[1].matched && Declares(code, at)) continue;
        // Bodies are in order and apart: the first that ends past the guard holds it or follows it.
        const auto body = std::find_if(bodies.begin(), bodies.end(), [at](const Body& b) { return at < b.close; });
        sites.push_back({file, LineOf(code, at), (*it)[1].matched ? it->str(1) : it->str(2),
                         body == bodies.end() ? "(no definition)" : body->head});
    }
    return sites;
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
     "pure checks of one typed character; a typed comma goes on to the edit itself as its point"},
    {"src/ui/maskedfield.cpp", "MemoField::eventFilter", "only emits exited, whose handlers are connected through the guard"},
    {"src/ui/clusteredit.cpp", "TClusterEditForm::eventFilter", "sets the list's grid size from its width"},
    {"src/ui/qtext.h", "resizeEvent", "shortens the label's own text to its width"},
    {"src/ui/qtext.h", "ElidedTitleBox::resizeEvent", "shortens the box's own title to its width"},
    {"src/ui/qtext.h", "ElidedTitleBox::event", "passes every event on but the tool tip, which it shows or hides"},
    {"src/ui/fetchrunner.cpp", "connect(CancelButton, &QPushButton::clicked, this, &FetchBusyDialog::reject)",
     "the busy box's reject only raises the abort flag and relabels the box"},
    {"src/ui/fetchrunner.cpp", "FetchBusyDialog::reject", "only raises the abort flag and relabels the box"},
    {"src/ui/fetchrunner.cpp", "QMetaObject::invokeMethod(&loop, &QEventLoop::quit", "ends a local event loop"},
    {"src/ui/fetchrunner.cpp", "QObject::connect(&backstop, &QTimer::timeout",
     "reads a flag and ends a local event loop"},
    {"src/ui/tgas_import.cpp", "TTGASImportForm::reject", "only hides the dialog; a running load goes on"},
    {"src/ui/dr2relay.cpp", "QMetaObject::invokeMethod(", "every relayed report runs through its dialog's Guarded"},
};


// Reviewed guard sites: count sites of kind in file, in the definition whose head is head or
// starts with it up to an opening parenthesis (so an entry names one function and its overloads).
struct ReviewedSite {
    const char* file;
    const char* head;
    const char* kind;
    const char* why;
    int count = 1;
};

constexpr const char* kEventHandler =
    "an event handler Qt calls, perhaps inside another handler's show or close: nothing may leave it into Qt";
constexpr const char* kDR2Wrapper =
    "the dialog's wrapper of the guard, with its restore step: called only from its close event and its relayed "
    "reports, queued outside any connection";

constexpr const char* kStarDataGuard =
    "the star data frame's own guard keeps one save from starting inside another and clears its flag on an error";

const ReviewedSite kReviewedSites[] = {
    {"src/app/main.cpp", "int main(", "try",
     "the start-up, before any window or event loop: a failure is told and the program ends"},
    {"src/ui/dr2decisiondialog.cpp", "void DR2DecisionDialog::Guarded(", "Guarded", kDR2Wrapper},
    {"src/ui/dr2decisiondialog.cpp", "void DR2DecisionDialog::closeEvent(", "Guarded", kEventHandler},
    {"src/ui/dr2loadstore.cpp", "void TGaiaDR2LoadStoreForm::Guarded(", "Guarded", kDR2Wrapper},
    {"src/ui/dr2loadstore.cpp", "void TGaiaDR2LoadStoreForm::closeEvent(", "Guarded", kEventHandler},
    {"src/ui/dr2sourceload.cpp", "void TGaiaDR2LSourceForm::Guarded(", "Guarded", kDR2Wrapper},
    {"src/ui/dr2sourceload.cpp", "void TGaiaDR2LSourceForm::closeEvent(", "Guarded", kEventHandler},
    {"src/ui/dr2relay.cpp", "void DR2JobPort::Guarded(", "RunGuarded",
     "the port's wrapper of the guard, which only the Gaia DR2 dialogs' wrappers call"},
    {"src/ui/dr2relay.h", "static_assert(", "Guarded", "an unevaluated requirement: runs nothing"},
    {"src/ui/dr2relay.h", "void Post(", "Guarded",
     "a relayed report, queued to the dialog outside any connection: its one guard"},
    {"src/ui/fetchrunner.cpp", "bool QtFetchRunner::RunFetch(", "try",
     "not a handler's guard: the worker's catches keep what it throws on its thread (its error kept as the "
     "look-up's); the others say the look-up could not start, or call it off, and throw on",
     4},
    {"src/ui/globalnotes.cpp", "void TFileGlobalNotes::closeEvent(", "RunGuarded", kEventHandler},
    {"src/ui/globalnotes.cpp", "void TFileGlobalNotes::done(", "RunGuarded",
     "Qt calls it on Escape, outside any connection: nothing may leave it into Qt, and the typed text is written "
     "back or the dialog stays"},
    {"src/ui/importdataform.cpp", "void TImportForm::showEvent(", "RunGuarded", kEventHandler},
    {"src/ui/importdataform.cpp", "void TImportForm::LoadDataButtonClick(", "try",
     "the import dialog's local recovery: a file that cannot be read is told, and the dialog goes on without rows"},
    {"src/ui/importdataform.cpp", "void TImportForm::RunStep(", "RunGuarded",
     "the import dialog's local recovery: a step whose driving failed pauses the run, which the step goes on to "
     "show"},
    {"src/ui/importdataform.cpp", "void TImportForm::reject(", "RunGuarded",
     "the import dialog's Escape path: Escape and the close box call reject outside any connection; the dialog "
     "closes even when cancelling the run failed"},
    {"src/ui/listcheckdialog.cpp", "ListCheckDialog::ListCheckDialog(", "RunGuarded",
     "the run's end, heard inside the job's own calls (a start, a step, a cancel, another window's stop of every "
     "job): an error in showing it ends here and leaves the job's end whole"},
    {"src/ui/listcheckdialog.cpp", "void ListCheckDialog::showEvent(", "RunGuarded", kEventHandler},
    {"src/ui/listcheckdialog.cpp", "void ListCheckDialog::OKButtonClick(", "try",
     "the check dialog's ended run: a run whose start failed has ended failed and told why; the catch only "
     "stops the handler"},
    {"src/ui/listcheckdialog.cpp", "void ListCheckDialog::RunStep(", "try",
     "the check dialog's ended run: a slice that failed has ended the run failed and told why"},
    {"src/ui/listcheckdialog.cpp", "void ListCheckDialog::PauseResumeBtnClick(", "try",
     "the check dialog's ended run: a resume that failed has ended the run failed and told why"},
    {"src/ui/listcheckdialog.cpp", "void ListCheckDialog::CancelButtonClick(", "try",
     "the check dialog's Escape path: the check is cancelled all the same, only its report could not be written, "
     "which is told"},
    {"src/ui/listcheckdialog.cpp", "void ListCheckDialog::reject(", "RunGuarded",
     "the check dialog's Escape path: Escape and the close box call reject outside any connection"},
    {"src/ui/lookupmenus.cpp", "bool LookupMenus::Run(", "try",
     "not a guard: it shows the current system again and throws the error on to the connection"},
    {"src/ui/stardataedit.cpp", "void TCoreStarDataFrame::BuildControls(", "Guarded", kStarDataGuard},
    {"src/ui/stardataedit.cpp", "template <class F> void TCoreStarDataFrame::Guarded(", "RunGuarded", kStarDataGuard},
    {"src/ui/stardataedit.cpp", "void TCoreStarDataFrame::SaveAll(", "try",
     "not a guard: it puts the saving flag back and throws the error on"},
    {"src/ui/starlocatedit.cpp", "void TStarLocatFrame::EnterMPCompMIClick(", "try",
     "the star location frame's arithmetic catch: components too large to combine are out of range, told as not "
     "set"},
    {"src/ui/clusteredit.cpp", "bool TClusterEditForm::event(", "RunGuarded", kEventHandler},
    {"src/ui/tgas_import.cpp", "bool TTGASImportForm::event(", "RunGuarded", kEventHandler},
    {"src/ui/unstorededits.cpp", "void TellTogether(", "try",
     "not a handler's guard: what the frames refused or dropped before an act failed is told, and the error goes "
     "on"},
    {"src/ui/zorbetmain.cpp", "void TZorbetMainForm::Guarded(", "RunGuarded",
     "the main window's wrapper of the guard: called only from its show and close events and its watch "
     "of presses on the list"},
    {"src/ui/zorbetmain.cpp", "bool TZorbetMainForm::event(", "try",
     "not a handler's guard: an activation that could not be queued (no memory) is dropped before it reaches Qt"},
    {"src/ui/zorbetmain.cpp", "bool TZorbetMainForm::eventFilter(", "Guarded", kEventHandler},
    {"src/ui/zorbetmain.cpp", "void TZorbetMainForm::showEvent(", "Guarded", kEventHandler},
    {"src/ui/zorbetmain.cpp", "void TZorbetMainForm::closeEvent(", "Guarded", kEventHandler},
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

// Every source of src/ui and src/app under root, sub-folders included (the GUI build compiles
// src/ui's whole tree), but the guard's own (it connects and posts through Qt), each as its path
// from root and its text.
std::vector<Source> GuiSourcesUnder(const fs::path& root) {
    std::vector<fs::path> files;
    for (const char* folder : {"src/ui", "src/app"}) {
        if (!fs::is_directory(root / folder)) continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") continue;
            if (entry.path().parent_path() == root / "src/ui" && entry.path().stem() == "qtprompter") continue;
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
    return sources;
}

std::vector<Source> GuiSources() {
    std::vector<Source> sources = GuiSourcesUnder(fs::path(ZORBET_SOURCE_DIR));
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

bool Reviews(const ReviewedSite& reviewed, const GuardSite& site) {
    const std::string_view head = reviewed.head;
    return site.file == reviewed.file && site.kind == reviewed.kind && site.head.starts_with(head) &&
           (site.head.size() == head.size() || head.ends_with('('));
}

// What fails against the reviewed list: each site it does not hold, and each entry that does not
// hold exactly its count (with the sites it holds).
std::vector<std::string> Unreviewed(const std::vector<GuardSite>& sites, std::span<const ReviewedSite> reviewed) {
    std::vector<std::vector<const GuardSite*>> held(reviewed.size());
    std::vector<std::string> failures;
    for (const GuardSite& site : sites) {
        const auto entry =
            std::find_if(reviewed.begin(), reviewed.end(), [&](const ReviewedSite& r) { return Reviews(r, site); });
        if (entry == reviewed.end()) {
            failures.push_back(Shown(site));
        } else {
            held[static_cast<std::size_t>(entry - reviewed.begin())].push_back(&site);
        }
    }
    for (std::size_t i = 0; i < reviewed.size(); ++i) {
        if (held[i].size() == static_cast<std::size_t>(reviewed[i].count)) continue;
        std::string failure = std::string(reviewed[i].file) + ": reviewed " + std::to_string(reviewed[i].count) + " " +
                              reviewed[i].kind + " in \"" + reviewed[i].head + "\", found " +
                              std::to_string(held[i].size());
        for (const GuardSite* site : held[i]) failure += "\n    " + Shown(*site);
        failures.push_back(failure);
    }
    return failures;
}

TEST(HandlerGuardScan, FindsAGuardInsideAGuardedConnection) {
    struct Case {
        const char* source;
        std::vector<std::string> sites;
    };
    const Case cases[] = {
        // Handlers the menus reach through an object (hooks_.EditClusters()), guarding themselves.
        {"void TZorbetMainForm::InstallIDFetch() {\n  idFetch_->settings = services_.vizier;\n}\n\n"
         "void TZorbetMainForm::EditClusters() {\n  try {\n    auto* editor = new TClusterEditForm(List(), *prompter_, this);\n"
         "    editor->show();\n  } catch (...) {\n  }\n}\n",
         {"x.cpp:6: try in void TZorbetMainForm::EditClusters()"}},
        {"void TZorbetMainForm::AddCatalogIDs(bool toSystem, std::string_view text) {\n"
         "  TCatalogIDEditFrame* frame = toSystem ? SystemPage->CatalogIDEditSystem : StarCatIDFrame;\n"
         "  try { frame->AddIDList(text, true); } catch (...) {}\n}\n",
         {"x.cpp:3: try in void TZorbetMainForm::AddCatalogIDs(bool toSystem, std::string_view text)"}},
        // Guarded called bare, through this, through an object and qualified; RunGuarded.
        {"void Form::Close() {\n  Guarded([this] { Stop(); });\n  if (open_) this->Guarded([this] { Stop(); });\n"
         "  port_.Guarded(action, [this] { Restore(); });\n  dialog->Guarded([&] { report(*dialog); });\n"
         "  return Base::Guarded(action);\n  zb::RunGuarded(prompter_, [this] { Step(); });\n}",
         {"x.cpp:2: Guarded in void Form::Close()", "x.cpp:3: Guarded in void Form::Close()",
          "x.cpp:4: Guarded in void Form::Close()", "x.cpp:5: Guarded in void Form::Close()",
          "x.cpp:6: Guarded in void Form::Close()", "x.cpp:7: RunGuarded in void Form::Close()"}},
        // Declared and defined, not called; the outer guard is none.
        {"class Form : public QDialog {\n  Q_OBJECT\npublic:\n  void Guarded(const std::function<void()>& action);\n"
         "  static const Report& RunGuarded(Prompter& p, const std::function<void()>& action);\n};\n"
         "void Form::Guarded(const std::function<void()>& action) {\n  action();\n}\n"
         "template <class F>\nvoid Form::Guarded(F&& handler) {\n  handler();\n}\n"
         "Form::Form() {\n  ConnectGuarded(p, b, &B::clicked, this, [this] { Click(); });\n"
         "  PostGuarded(p, this, [this] { Step(); });\n}",
         {}},
        // Neither a comment nor a string is code.
        {"void Form::Click() {\n  // try { Save(); } catch (...) {} and Guarded(f)\n  /* RunGuarded(p, f); */\n"
         "  Inform(\"Please try again; Guarded(x) failed\");\n}",
         {}},
        // A lambda's guard belongs to the function that holds it; an inline method's to that method.
        {"void Form::Build() {\n  const auto on = [this](auto* sender) {\n"
         "    ConnectGuarded(p, sender, &S::changed, this, [this] {\n      try {\n        Save();\n"
         "      } catch (...) {\n      }\n    });\n  };\n}",
         {"x.cpp:4: try in void Form::Build()"}},
        {"#pragma once\n#include <QObject>\nnamespace zb {\nclass Lookups : public QObject {\n  Q_OBJECT\npublic:\n"
         "  void Click() { Guarded([this] { Fetch(); }); }\n  void Other() {}\n};\n}  // namespace zb",
         {"x.cpp:7: Guarded in void Click()"}},
        // A constructor told without its member initialisers; a function-try-block's try and its
        // handler's guard belong to its function; a table's row to the table.
        {"Form::Form(Prompter& p, QWidget* parent)\n    : QDialog(parent), prompter_(p), steps_{0} {\n"
         "  runner_.ended = [this] { RunGuarded(prompter_, [this] { End(); }); };\n}\n"
         "int Form::Count() try {\n  return list_.Count();\n} catch (...) {\n  Guarded([] {});\n  return 0;\n}\n"
         "const Row kRows[] = {\n  {\"Find\", [](H& h) { try { h.Find(); } catch (...) {} }},\n};",
         {"x.cpp:3: RunGuarded in Form::Form(Prompter& p, QWidget* parent)", "x.cpp:5: try in int Form::Count()",
          "x.cpp:8: Guarded in int Form::Count()", "x.cpp:12: try in const Row kRows[] ="}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> sites;
        for (const GuardSite& site : GuardSites("x.cpp", c.source)) sites.push_back(Shown(site));
        EXPECT_EQ(sites, c.sites) << c.source;
    }
}

TEST(HandlerGuardScan, ASiteOffTheListAndAnEntryWhoseCountIsWrongFail) {
    const std::vector<GuardSite> sites = {
        {"x.cpp", 3, "try", "void Form::Run(int steps)"},
        {"x.cpp", 5, "try", "void Form::Run(int steps)"},
        {"x.cpp", 9, "RunGuarded", "void Form::RunStep()"},
    };
    struct Case {
        std::vector<ReviewedSite> reviewed;
        std::vector<std::string> failures;
    };
    const ReviewedSite run{"x.cpp", "void Form::Run(", "try", "", 2};
    const ReviewedSite step{"x.cpp", "void Form::RunStep(", "RunGuarded", ""};
    const Case cases[] = {
        {{run, step}, {}},
        {{{"x.cpp", "void Form::Run(", "try", ""}, step},
         {"x.cpp: reviewed 1 try in \"void Form::Run(\", found 2\n    x.cpp:3: try in void Form::Run(int steps)\n"
          "    x.cpp:5: try in void Form::Run(int steps)"}},
        {{run}, {"x.cpp:9: RunGuarded in void Form::RunStep()"}},
        // Another kind, or a head that stops short of a parenthesis, holds nothing.
        {{run, {"x.cpp", "void Form::RunStep(", "try", ""}},
         {"x.cpp:9: RunGuarded in void Form::RunStep()", "x.cpp: reviewed 1 try in \"void Form::RunStep(\", found 0"}},
        {{run, {"x.cpp", "void Form::Run", "RunGuarded", ""}},
         {"x.cpp:9: RunGuarded in void Form::RunStep()", "x.cpp: reviewed 1 RunGuarded in \"void Form::Run\", found 0"}},
        {{run, step, {"y.cpp", "void Old::Click(", "try", ""}}, {"y.cpp: reviewed 1 try in \"void Old::Click(\", found 0"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Unreviewed(sites, c.reviewed), c.failures);
}

// A source in a sub-folder of src/ui is read as the top level's are: a guard or a bare connection
// planted there fails, as one at the top level does.
TEST(HandlerGuardScan, ReadsEverySourceInTheGuiFoldersSubFoldersIncluded) {
    const zbtest::TempDir scratch("zb-guard-scan");
    const fs::path& root = scratch.Path();
    fs::create_directories(root / "src/ui/extra/deeper");
    fs::create_directories(root / "src/app");
    const auto write = [&root](const char* file, const char* text) { std::ofstream(root / file, std::ios::binary) << text; };
    write("src/ui/form.cpp", "void Form::Click() {}\n");
    write("src/ui/extra/planted.cpp", "void Planted::Click() {\n  try {\n    Save();\n  } catch (...) {\n  }\n}\n");
    write("src/ui/extra/deeper/connect.h",
          "inline void Wire(Form* f) { connect(f->button, &QPushButton::clicked, f, &Form::Click); }\n");
    write("src/ui/extra/notes.txt", "try { connect(); }\n");
    write("src/app/main.cpp", "int main() { return 0; }\n");
    std::vector<std::string> files;
    std::vector<std::string> sites;
    std::vector<std::string> unguarded;
    for (const Source& source : GuiSourcesUnder(root)) {
        files.push_back(source.file);
        for (const GuardSite& site : GuardSites(source.file, source.text)) sites.push_back(Shown(site));
        for (const Entry& entry : UnguardedEntries(source.file, source.text)) unguarded.push_back(entry.file);
    }
    EXPECT_EQ(files, (std::vector<std::string>{"src/app/main.cpp", "src/ui/extra/deeper/connect.h",
                                               "src/ui/extra/planted.cpp", "src/ui/form.cpp"}));
    EXPECT_EQ(sites, std::vector<std::string>{"src/ui/extra/planted.cpp:2: try in void Planted::Click()"});
    EXPECT_EQ(unguarded, std::vector<std::string>{"src/ui/extra/deeper/connect.h"});
}

TEST(HandlerGuardScan, EveryGuardSiteOfTheGuiIsReviewed) {
    std::vector<GuardSite> sites;
    for (const Source& source : GuiSources()) {
        for (GuardSite& site : GuardSites(source.file, source.text)) sites.push_back(std::move(site));
    }
    std::string failures;
    for (const std::string& failure : Unreviewed(sites, kReviewedSites)) failures += "\n  " + failure;
    EXPECT_EQ(failures, "") << "guards not on the reviewed list (a handler connected through ConnectGuarded gives its "
                               "restore step to the connection instead of guarding itself), or entries whose count "
                               "no longer holds";
}

}  // namespace
