#pragma once
// The dialog that loads an archive query's CSV result into a new Gaia DR2 collection on a
// worker: the file, the maximum identifier distance and the parallax offset, progress by bytes
// and sources, and a message at the end. It stays open for another load; closing it stops a
// running load, which then changes nothing.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

#include "dr2relay.h"
#include "qtext.h"
#include "gaiadr2collection.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TGaiaDR2LSourceForm final : public QDialog {
    Q_OBJECT
public:
    TGaiaDR2LSourceForm(DR2JobPort& port, QWidget* parent);
    ~TGaiaDR2LSourceForm() override;
    bool IsRunning() const { return run_.IsRunning(); }

    // Where the shipped query file is, for the dialog's first line.
    static std::string QueryFileLocation();

    QLabel* implabel;
    QPushButton* PickSourceBtn;
    ElidedLabel* FilepathLabel;
    QLineEdit* MinIDDistEdit;
    QLineEdit* PllxOffsetEdit;
    QProgressBar* LoadProgressBar;  // 0 .. 1000
    QLabel* PBarOverlayLabel;
    QPushButton* StartImportBtn;
    ElidedLabel* StarsLoadedLabel;  // status and failure lines: never widening the dialog

    void PickSourceBtnClick();
    void StartImportBtnClick();

    // The job's reports (main thread).
    void Started();
    void OpenFailed(const std::string& text);
    void Progress(std::int64_t count, std::int64_t total);
    void BytesRead(std::int64_t bytes, std::int64_t size);
    void Finished(const std::string& note);
    void Failed(const std::string& text);
    // Runs a handler or report at the GUI boundary; after an error the inputs are as the run
    // leaves them.
    void Guarded(const std::function<void()>& action);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // After an error in a handler: the inputs as the run leaves them.
    void RestoreInputs();
    void SetInputsEnabled(bool enabled);

    DR2JobPort& port_;
    zb::DR2SourceParams params_;
    DR2DialogRun run_;
    std::int64_t loaded_ = 0;
};
