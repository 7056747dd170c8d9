// File > Open of a 100,000-system list through the main window, as the user meets it: the
// chooser answered, then the load, the caption, the list of systems and the shown system,
// until the window has drawn itself. Beside it, in the same run, the reader alone (the list
// loading the same file outside any window), so the ratio holds on a busy machine.
//
// Each platform runs in a child process of its own: the offscreen platform always, and an X
// server's when there is one (DISPLAY, else an Xvfb started for the run), where every title
// change is a round trip to the server.
//
// "--child FILE RUNS" is that child: it prints one line "reader window" of seconds per run.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "failure.h"
#include "sample_list.h"
#include "session.h"
#include "startup.h"
#include "starlist.h"
#include "zorbetmain.h"

namespace {

constexpr const char* kProgram = "bench_window_open";
constexpr int kSystems = 100'000;
constexpr int kRuns = bench::kSampleRuns;
using bench::Clock;
using bench::Median;
using bench::SecondsSince;

// The sample list of kSystems systems written to file; throws when it could not be.
void WriteSample(const std::string& file) {
    zb::NoListView view;
    zb::Catalogue catalogue;
    zb::StarList list(catalogue, view);
    bench::FillWithClusters(list, catalogue, kSystems);
    list.SaveToFile(file);
}

// ---- The child: one platform ------------------------------------------------------------------

// Throws when the list did not read the whole sample.
double ReaderSeconds(const std::string& file) {
    zb::NoListView view;
    zb::Catalogue catalogue;
    zb::StarList list(catalogue, view);
    const auto start = Clock::now();
    list.LoadFromFile(file);
    const double seconds = SecondsSince(start);
    if (list.SystemCount() != kSystems) {
        throw std::runtime_error("the reader read " + std::to_string(list.SystemCount()) + " systems of " +
                                 std::to_string(kSystems));
    }
    return seconds;
}

// Seconds from the chooser's answer to the window drawn with the list; throws when the window
// did not open the file.
double WindowSeconds(const std::string& file) {
    TZorbetMainForm window;
    window.show();
    QApplication::processEvents();
    QAction* open = window.findChild<QAction*>(QStringLiteral("Open1"));
    if (open == nullptr) throw std::runtime_error("the main window has no Open item");
    std::optional<Clock::time_point> answered;
    // A message the open showed (a file it could not read) is closed, and fails the run.
    std::string message;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            if (message.empty()) message = box->text().toStdString();
            box->reject();
            return;
        }
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (chooser == nullptr || !chooser->isVisible() || answered) return;
        chooser->selectFile(QString::fromStdString(file));
        answered = Clock::now();
        QMetaObject::invokeMethod(chooser, "accept");
    });
    answer.start();
    open->trigger();
    answer.stop();
    // Whatever the open left queued (the list's rows, the shown system) is drawn too.
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    if (!message.empty()) throw std::runtime_error("the window said: " + message);
    if (!answered) throw std::runtime_error("the window showed no file chooser");
    const double seconds = SecondsSince(*answered);
    if (window.GetSession().List().SystemCount() != kSystems) {
        throw std::runtime_error("the window opened " + std::to_string(window.GetSession().List().SystemCount()) +
                                 " systems of " + std::to_string(kSystems));
    }
    return seconds;
}

int RunChild(int argc, char** argv) {
    QApplication app(argc, argv);
    zb::RunStartup({ZORBET_DATA_DIR});
    const std::string file = argv[2];
    const int runs = std::atoi(argv[3]);
    for (int run = 0; run < runs; ++run) {
        const double reader = ReaderSeconds(file);
        const double window = WindowSeconds(file);
        std::printf("%.6f %.6f\n", reader, window);
        std::fflush(stdout);
    }
    return 0;
}

// ---- The parent ---------------------------------------------------------------------------------

// Runs the child under the environment given; false when it failed, throws when it could not
// be started.
bool MeasurePlatform(const char* what, const std::string& environment, const std::string& file) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) throw std::runtime_error("cannot find this program to start its child");
    self[n] = '\0';
    const std::string command =
        environment + " '" + std::string(self) + "' --child '" + file + "' " + std::to_string(kRuns);
    std::printf("---- %s (load average at the start: %s)\n", what, bench::LoadAverage().c_str());
    std::fflush(stdout);
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error(std::string(what) + ": cannot start the child");
    std::vector<double> readers, windows, ratios;
    double reader = 0.0, window = 0.0;
    while (std::fscanf(pipe, "%lf %lf", &reader, &window) == 2) {
        readers.push_back(reader);
        windows.push_back(window);
        ratios.push_back(window / reader);
        std::printf("  run %zu: reader %.3f s, window %.3f s (%.2fx)\n", readers.size(), reader, window,
                    window / reader);
    }
    const bool ok = ::pclose(pipe) == 0 && static_cast<int>(readers.size()) == kRuns;
    if (!ok) {
        bench::Failed(kProgram, std::string(what) + ": the child failed after " + std::to_string(readers.size()) +
                                    " runs");
        return false;
    }
    std::printf("%s: File > Open of %d systems through the main window: median %.3f s; the reader alone: "
                "median %.3f s; window / reader: median %.2fx (goal: at most 1.25x) over %d runs\n",
                what, kSystems, Median(windows), Median(readers), Median(ratios), kRuns);
    std::printf("Load average at the end: %s\n", bench::LoadAverage().c_str());
    std::fflush(stdout);
    return true;
}

// An X server of our own for the run; stopped when this goes.
class OwnXServer {
public:
    ~OwnXServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    // The display (":N") of a started Xvfb; empty when none could be started.
    std::string Start() {
        for (int number = 171; number < 190; ++number) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            if (std::filesystem::exists(socket) || std::filesystem::exists(lock)) continue;
            const std::string display = ":" + std::to_string(number);
            pid_ = ::fork();
            if (pid_ == 0) {
                std::freopen("/dev/null", "w", stderr);
                ::execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                         static_cast<char*>(nullptr));
                ::_exit(127);
            }
            if (pid_ < 0) return {};
            for (int wait = 0; wait < 100; ++wait) {
                if (std::filesystem::exists(socket)) return display;
                if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                    pid_ = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (pid_ > 0) return {};
        }
        return {};
    }

private:
    pid_t pid_ = -1;
};

bool OnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return false;
    std::string folders = path;
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

int Run(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return RunChild(argc, argv);

    zb::RunStartup({ZORBET_DATA_DIR});
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("zorbet_bench_window_" + std::to_string(::getpid()) + ".zbl2"))
                                 .string();
    const bench::Scratch scratch(file), scratchOld(file + ".old");
    WriteSample(file);
    std::printf("Sample list of %d systems, %.1f MB\n", kSystems,
                static_cast<double>(std::filesystem::file_size(file)) / 1.0e6);
    bool ok = MeasurePlatform("offscreen platform", "QT_QPA_PLATFORM=offscreen", file);

    const char* display = std::getenv("DISPLAY");
    OwnXServer own;
    std::string xDisplay = display != nullptr ? display : "";
    if (xDisplay.empty() && OnPath("Xvfb")) xDisplay = own.Start();
    if (xDisplay.empty()) {
        std::printf("X server: skipped (no DISPLAY, and no Xvfb on the path to start one)\n");
    } else {
        ok = MeasurePlatform(("X server " + xDisplay).c_str(), "QT_QPA_PLATFORM=xcb DISPLAY='" + xDisplay + "'",
                             file) && ok;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    return bench::Guarded(kProgram, [&] { return Run(argc, argv); });
}
