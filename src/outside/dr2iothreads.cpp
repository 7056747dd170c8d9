#include "dr2iothreads.h"

#include <chrono>
#include <exception>
#include <utility>

#include "df_strings.h"
#include "newlocation.h"

namespace zb {

void DR2DecisionWait::Continue(bool stop) {
    {
        std::lock_guard lock(mutex_);
        pending_ = true;
        stop_ = stop;
    }
    signalled_.notify_all();
}

bool DR2DecisionWait::AwaitDecision(const std::atomic<bool>& stop) {
    std::unique_lock lock(mutex_);
    // The job's stop flag is set without a signal: look at it every few milliseconds.
    while (!pending_ && !stop.load()) signalled_.wait_for(lock, std::chrono::milliseconds(20));
    const bool goOn = pending_ && !stop_ && !stop.load();
    pending_ = false;
    stop_ = false;
    return goOn;
}

void DR2DecisionWait::Reset() {
    std::lock_guard lock(mutex_);
    pending_ = false;
    stop_ = false;
}

std::string SourcesText(std::int64_t n, std::string_view between) {
    std::string text = std::to_string(n) + " ";
    if (!between.empty()) {
        text += between;
        text += ' ';
    }
    return text + (n == 1 ? "source" : "sources");
}

void AppendNoteLine(std::string& note, std::string_view line) {
    if (!note.empty()) note += "\r\n";
    note += line;
}

std::string SkippedSourcesNote(std::int64_t withoutParallax, std::int64_t beyondList, std::int64_t withoutMotion) {
    std::string note;
    const auto line = [&note](std::int64_t n, const std::string& what) {
        if (n > 0) AppendNoteLine(note, SourcesText(n) + " " + what + " skipped");
    };
    line(withoutParallax, "without parallax");
    line(withoutMotion, "without proper motion");
    line(beyondList, "with a parallax above " + FormatReal(kMaxParallax, 3) + " mas");
    return note;
}

namespace {

std::string SkippedNoteOf(const GaiaDR2Collection& loaded) {
    return SkippedSourcesNote(loaded.WithoutParallaxCount(), loaded.BeyondListCount(), loaded.WithoutMotionCount());
}

// Puts the complete collection into the slot on the main thread (the old one comes back to be
// freed here, off the main thread) and tells what was skipped. A load that read sources and
// kept none fails instead: nothing to match against, and the loaded sources and their marks
// are worth more. (A stored file that announces no source is loaded as the empty collection
// it is.)
void InstallLoaded(std::unique_ptr<GaiaDR2Collection>& fresh, std::unique_ptr<GaiaDR2Collection>& slot,
                   MainThreadRunner& calls, const std::string& fileName, bool keptNoneFails, DR2JobSink& sink) {
    const std::string note = SkippedNoteOf(*fresh);
    if (fresh->StarCount() == 0 && keptNoneFails) {
        sink.Failed("No source was read from \"" + fileName + "\"" + (note.empty() ? "" : " (" + note + ")") +
                    ": nothing was replaced.");
        return;
    }
    calls.RunAndWait([&] { slot.swap(fresh); });
    fresh.reset();
    sink.Finished(note);
}

}  // namespace

void RunDR2Store(const std::string& fileName, GaiaDR2Collection& collection, MainThreadRunner& calls,
                 const std::atomic<bool>& stop, DR2JobSink& sink) {
    (void)calls;  // the collection is the job's alone while it runs
    sink.Started();
    std::string error;
    if (!collection.StartStore(fileName, error)) {
        sink.OpenFailed(error);
        return;
    }
    // However the run ends (also by an error thrown), no file stays open on the collection:
    // it can be stored or loaded again, and an unfinished file never replaces the old one.
    struct CloseOnExit {
        GaiaDR2Collection& collection;
        ~CloseOnExit() { collection.CloseIO(); }
    } closeOnExit{collection};
    const std::int64_t total = collection.TotalCount();
    sink.Opened(total);
    bool finished = false;
    while (!finished) {
        if (stop.load()) {
            sink.Failed(std::string(kDR2JobStopped));  // the old file stays as it was
            return;
        }
        if (!collection.StoreNext(kDR2StoreChunk, finished, error)) {
            sink.Failed(error);
            return;
        }
        sink.Progress(collection.DoneCount(), total);
    }
    sink.Finished(std::string());
}

void RunDR2StoredLoad(const std::string& fileName, std::unique_ptr<GaiaDR2Collection>& slot,
                      MainThreadRunner& calls, const std::atomic<bool>& stop, DR2JobSink& sink) {
    sink.Started();
    auto fresh = std::make_unique<GaiaDR2Collection>();
    std::string error;
    if (!fresh->StartLoad(fileName, error)) {
        // The file opened but its first line is no count: the other kind of file, most likely.
        if (error.rfind("File Error: ", 0) != 0) error += std::string("\r\n") + kDR2StoredFileExpected;
        sink.OpenFailed(error);
        return;
    }
    const std::int64_t total = fresh->TotalCount();
    sink.Opened(total);
    bool finished = false;
    while (!finished) {
        if (stop.load()) {
            sink.Failed(std::string(kDR2JobStopped));
            return;
        }
        if (!fresh->LoadNext(kDR2LoadChunk, finished, error)) {
            sink.Failed(error);
            return;
        }
        // Lines read: skipped ones count, so that the count reaches the announced total.
        sink.Progress(fresh->DoneCount(), total);
    }
    InstallLoaded(fresh, slot, calls, fileName, total > 0, sink);
}

void RunDR2SourceLoad(const DR2SourceParams& params, std::unique_ptr<GaiaDR2Collection>& slot,
                      MainThreadRunner& calls, const std::atomic<bool>& stop, DR2JobSink& sink) {
    sink.Started();
    auto fresh = std::make_unique<GaiaDR2Collection>();
    std::string error;
    if (!fresh->StartSourceLoad(params, error)) {
        sink.OpenFailed(error);
        return;
    }
    sink.BytesRead(fresh->SourceProgress(false), fresh->SourceProgress(true));
    bool finished = false;
    while (!finished) {
        if (stop.load()) {
            sink.Failed(std::string(kDR2JobStopped));
            return;
        }
        const bool ok = fresh->SourceLoadNext(kDR2LoadChunk, finished, error);
        if (!ok) {
            sink.Failed(error);
            return;
        }
        sink.Progress(fresh->StarCount(), 0);
        sink.BytesRead(fresh->SourceProgress(false), fresh->SourceProgress(true));
    }
    InstallLoaded(fresh, slot, calls, params.fileName, true, sink);
}

}  // namespace zb
