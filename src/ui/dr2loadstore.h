#pragma once
// The dialog that stores the loaded Gaia DR2 collection to a file, or loads a stored file in
// its place, while a worker does it: its chooser at the start, the job's progress, a message
// box at the end, and it closes. Closing it stops the job (a load then changes nothing).
#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

#include "dr2relay.h"
#include "qtext.h"

class QProgressBar;

class TGaiaDR2LoadStoreForm final : public QDialog {
    Q_OBJECT
public:
    TGaiaDR2LoadStoreForm(DR2JobPort& port, bool storeMode, QWidget* parent);
    ~TGaiaDR2LoadStoreForm() override;

    // After showing: the chooser, then the job; a cancelled chooser closes the dialog.
    void Begin();
    bool IsRunning() const { return run_.IsRunning(); }

    ElidedLabel* MainActionLabel;  // names the file: a long path is elided, never widening the dialog
    QProgressBar* FileOpProgress;  // 0 .. 200
    ElidedLabel* ActionStatusLabel;  // failure texts too: on one line, whole in the tool tip

    // The job's reports (main thread).
    void Started();
    void Opened(std::int64_t total);
    void OpenFailed(const std::string& text);
    void Progress(std::int64_t count, std::int64_t total);
    void Finished(const std::string& note);
    void Failed(const std::string& text);
    // Runs a handler or report at the GUI boundary.
    void Guarded(const std::function<void()>& action);

protected:
    void closeEvent(QCloseEvent* event) override;

private:

    DR2JobPort& port_;
    bool storeMode_;
    DR2DialogRun run_;
    std::int64_t total_ = 0;
};
