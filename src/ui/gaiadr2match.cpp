/*
 * Builds the matching dialog and carries one matching run between the worker and the user.
 * BeginRun reads the options into params_ and hands RunDR2Matching a copy of them with the start
 * index. The run reports back through Sink, which posts each report to the dialog on the main
 * thread. When the run needs a decision it sends one component's candidates; they are held in
 * pending_ and listed one per grid row. A decision button then either acts on the collection and
 * calls Continue, which clears the display and lets the run go on, or keeps the candidates for
 * another choice.
 */
#include "gaiadr2match.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "boundary.h"
#include "df_strings.h"
#include "maskedfield.h"
#include "qtext.h"
#include "qtprompter.h"

// Relays the worker's reports by posting each to the dialog instead of calling it from the worker;
// the candidate data is moved along, so the dialog becomes its only owner.
class TGaiaDR2Picker::Sink final : public DR2Relay<TGaiaDR2Picker, zb::DR2MatchSink> {
public:
    using DR2Relay::DR2Relay;
    void AutoMatched() override { Post([](TGaiaDR2Picker& f) { f.AutoMatched(); }); }
    void Candidates(std::unique_ptr<zb::DR2MatchData> data) override {
        PostOwned(std::move(data), &TGaiaDR2Picker::Candidates);
    }
};

namespace {

// Each widget gets its object name through Named, and its text is read as UTF-8.
QCheckBox* Box(QWidget* parent, const char* name, const char* text) {
    return Named(new QCheckBox(QString::fromUtf8(text), parent), name);
}

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
    return Named(new QPushButton(QString::fromUtf8(text), parent), name);
}

}  // namespace

TGaiaDR2Picker::TGaiaDR2Picker(DR2JobPort& port, QWidget* parent) : DR2DecisionDialog(port, parent) {
    setObjectName(QStringLiteral("GaiaDR2Picker"));
    setWindowTitle(QStringLiteral("Match Stars with GAIA DR2"));
    auto* layout = new QHBoxLayout(this);
    auto* options = new QVBoxLayout;
    SkipDR2CB = Box(this, "SkipDR2CB", "Skip Stars already with DR2 Parallaxes");
    SkipMatchCB = Box(this, "SkipMatchCB", "Skip Gaia DR2 Sources already matched.");
    SkipIgnoreCB = Box(this, "SkipIgnoreCB", "Skip Gaia DR2 Sources marked as Rejected.");
    AutoMatchCB = Box(this, "AutoMatchCB", "Automatically match obvious matches");
    AutoMatchVmagCB = Box(this, "AutoMatchVmagCB", "Require close V mag (0.3) for auto match.");
    UseOldCB = Box(this, "UseOldCB", "Keep the old Parallax if it has a smaller Error.");
    for (QWidget* w : std::initializer_list<QWidget*>{SkipDR2CB, SkipMatchCB, SkipIgnoreCB, AutoMatchCB,
                                                      AutoMatchVmagCB, UseOldCB}) {
        options->addWidget(w);
    }
    auto* distanceRow = new QHBoxLayout;
    distanceRow->addWidget(new QLabel(QStringLiteral("Maximum match Distance :"), this));
    MaxDistEdit = DigitsEdit(this, "MaxDistEdit", 4);
    // The search takes less than 3.75 arcmin: the first digit is 0 to 3.
    new MaskedField(MaxDistEdit, "0.00", keyrules::OnlyAt({{0, QStringLiteral("0123")}}));
    distanceRow->addWidget(MaxDistEdit);
    distanceRow->addWidget(new QLabel(QStringLiteral("arcmin"), this));
    options->addLayout(distanceRow);
    StartMatchBtn = Button(this, "StartMatchBtn", "Start Matching");
    // StartStopClick in the base dialog works through startStop_, which here is the Start Matching
    // button.
    startStop_ = StartMatchBtn;
    options->addWidget(StartMatchBtn);
    MatchCountLbl = Named(new ElidedLabel(QString(), this, Qt::ElideRight), "MatchCountLbl");
    options->addWidget(MatchCountLbl);
    options->addStretch();
    layout->addLayout(options);

    auto* right = new QVBoxLayout;
    Star2MatchLbl = Named(new QLabel(QStringLiteral("Star to Match :"), this), "Star2MatchLbl");
    QFont bold = Star2MatchLbl->font();
    bold.setBold(true);
    Star2MatchLbl->setFont(bold);
    StarInfo1Lbl = Named(new ElidedLabel(QString(), this, Qt::ElideRight), "StarInfo1Lbl");
    StarInfo2Lbl = Named(new QLabel(this), "StarInfo2Lbl");
    StarInfo2Lbl->setWordWrap(true);
    StarListGrid = Named(new QTableWidget(0, 1, this), "StarListGrid");
    StarListGrid->horizontalHeader()->setVisible(false);
    StarListGrid->horizontalHeader()->setStretchLastSection(true);
    StarListGrid->verticalHeader()->setVisible(false);
    // Rows are tall and wrap, since a candidate summary can span several lines once its CR-LF
    // pairs become newlines in FillGrid.
    StarListGrid->verticalHeader()->setDefaultSectionSize(100);
    StarListGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StarListGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    StarListGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StarListGrid->setWordWrap(true);
    right->addWidget(Star2MatchLbl);
    right->addWidget(StarInfo1Lbl);
    right->addWidget(StarInfo2Lbl);
    right->addWidget(StarListGrid, 1);
    auto* buttons = new QHBoxLayout;
    MatchSelectedBtn = Button(this, "MatchSelectedBtn", "Match to Selected");
    SkipStarBtn = Button(this, "SkipStarBtn", "Skip Star");
    RejectObjBtn = Button(this, "RejectObjBtn", "Reject Object");
    UseNoPllxBtn = Button(this, "UseNoPllxBtn", "Use without Parallax");
    AddCompMatchBtn = Button(this, "AddCompMatchBtn", "Add Component");
    for (QPushButton* b : {MatchSelectedBtn, SkipStarBtn, RejectObjBtn, UseNoPllxBtn, AddCompMatchBtn}) {
        buttons->addWidget(b);
    }
    right->addLayout(buttons);
    layout->addLayout(right, 1);

    // Each button calls its member handler through the base dialog's ConnectHandler.
    const auto on = [this](QPushButton* button, void (TGaiaDR2Picker::*handler)()) {
        ConnectHandler(button, &QPushButton::clicked, [this, handler] { (this->*handler)(); });
    };
    on(StartMatchBtn, &TGaiaDR2Picker::StartMatchBtnClick);
    on(MatchSelectedBtn, &TGaiaDR2Picker::MatchSelectedBtnClick);
    on(SkipStarBtn, &TGaiaDR2Picker::SkipStarBtnClick);
    on(RejectObjBtn, &TGaiaDR2Picker::RejectObjBtnClick);
    on(UseNoPllxBtn, &TGaiaDR2Picker::UseNoPllxBtnClick);
    on(AddCompMatchBtn, &TGaiaDR2Picker::AddCompMatchBtnClick);

    // Shows whatever params_ holds when the dialog is built; ShowForm later loads the defaults.
    // With no run and zero matches, the count line reads "Thread not started".
    ShowOptions(params_);
    SetDecisionsEnabled(false);
    ShowCount();
    resize(999, 360);
}

TGaiaDR2Picker::~TGaiaDR2Picker() {
    if (IsRunning()) StopRun();
}

void TGaiaDR2Picker::ShowForm(int startIndex) {
    // A start below 1 is raised to 1: 0 or -3 gives 1, while 4 stays 4.
    startIndex_ = startIndex < 1 ? 1 : startIndex;
    // While a run is active, reopening from the menu keeps its options, grid, pending decision and
    // count, and only changes the start index.
    if (!run_.IsRunning()) {
        zb::SetDefaultMatchParams(params_);
        ShowOptions(params_);
        pending_.reset();
        EmptyGrid();
        matched_ = 0;
        ShowCount();
    }
    show();
    raise();
    activateWindow();
}

void TGaiaDR2Picker::ShowOptions(const zb::DR2MatchParams& p) {
    SkipDR2CB->setChecked(p.skipStarsWithDR2);
    SkipMatchCB->setChecked(p.skipMatched);
    SkipIgnoreCB->setChecked(p.skipRejected);
    AutoMatchCB->setChecked(p.autoMatch);
    AutoMatchVmagCB->setChecked(p.requireCloseV);
    UseOldCB->setChecked(p.keepOldParallax);
    // Two decimals match the edit's "0.00" mask: 0.3 is shown as "0.30".
    MaxDistEdit->setText(QString::fromStdString(zb::FormatReal(p.maxDistance, 2)));
}

bool TGaiaDR2Picker::ReadOptions() {
    // Every box is copied into params_ before the distance is checked, so a refused distance still
    // leaves the boxes read.
    params_.skipStarsWithDR2 = SkipDR2CB->isChecked();
    params_.skipMatched = SkipMatchCB->isChecked();
    params_.skipRejected = SkipIgnoreCB->isChecked();
    params_.autoMatch = AutoMatchCB->isChecked();
    params_.requireCloseV = AutoMatchVmagCB->isChecked();
    params_.keepOldParallax = UseOldCB->isChecked();
    double distance = 0.0;
    // Text that does not parse is replaced on screen with 0.30, and 0.3 is then checked like a
    // typed value.
    if (!zb::ParseReal(zb::Trim(MaxDistEdit->text().toStdString()), distance)) {
        port_.Prompter().Inform("Cannot parse maximum distance, using 0.3 instead.");
        MaxDistEdit->setText(QStringLiteral("0.30"));
        distance = 0.3;
    }
    // The candidate search takes (0, 3.75) only; the edit admits up to 3.99.
    if (!zb::DR2MaxDistanceAccepted(distance)) {
        port_.Prompter().Inform(zb::kDR2DistanceRefused);
        // BeginRun then starts nothing, and the options stay editable for another try.
        return false;
    }
    // Only an accepted distance reaches params_; a refused one leaves the previous value there.
    params_.maxDistance = static_cast<float>(distance);
    return true;
}

void TGaiaDR2Picker::SetOptionsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{SkipDR2CB, SkipMatchCB, SkipIgnoreCB, AutoMatchCB,
                                                      AutoMatchVmagCB, UseOldCB, MaxDistEdit}) {
        w->setEnabled(enabled);
    }
}

void TGaiaDR2Picker::SetDecisionsEnabled(bool enabled) {
    for (QPushButton* b : {MatchSelectedBtn, SkipStarBtn, RejectObjBtn, UseNoPllxBtn, AddCompMatchBtn}) {
        b->setEnabled(enabled);
    }
}

void TGaiaDR2Picker::ShowCount() {
    // Four texts, by run state and count: idle after 7 matches gives "Thread over. 7 stars
    // matched.", and running with none gives "Thread Started".
    std::string text;
    if (!run_.IsRunning()) {
        text = matched_ == 0 ? "Thread not started" : "Thread over. " + std::to_string(matched_) + " stars matched.";
    } else {
        text = matched_ == 0 ? "Thread Started" : std::to_string(matched_) + " stars matched.";
    }
    MatchCountLbl->setText(QString::fromStdString(text));
}

void TGaiaDR2Picker::StartMatchBtnClick() { StartStopClick(); }

void TGaiaDR2Picker::BeginRun() {
    if (!ReadOptions()) return;
    // The sink is tied to run_ with the next tag from run_, and the worker keeps a shared copy of
    // it.
    auto sink = std::make_shared<Sink>(this, run_, run_.NextTag());
    // The worker gets copies of the options and start index, and pointers to the context and
    // main-thread runner, so it never reads the dialog's own fields.
    const zb::DR2MatchParams params = params_;
    const int start = startIndex_;
    zb::DR2Context* context = &port_.Context();
    zb::MainThreadRunner* calls = &port_.Calls();
    if (!StartRun(zb::JobKind::GaiaDR2Matching, [context, params, start, calls, sink](const std::atomic<bool>& stop, zb::DR2DecisionWait& wait) {
            zb::RunDR2Matching(*context, params, start, *calls, wait, stop, *sink);
        }, sink)) {
        // StartRun refused: the count, options and button text stay as they were.
        return;
    }
    // The count is reset only once the run has started, so a refused start keeps the last run's
    // count on show.
    matched_ = 0;
    SetOptionsEnabled(false);
    StartMatchBtn->setText(QStringLiteral("Stop Matching"));
    ShowCount();
}

void TGaiaDR2Picker::ShowRunOver() {
    // Back to idle: the pending decision is dropped, options are editable again, and the button
    // returns to Start Matching.
    pending_.reset();
    // Nothing waits for a decision now: no component is left on show.
    EmptyGrid();
    StarInfo1Lbl->clear();
    StarInfo2Lbl->clear();
    SetDecisionsEnabled(false);
    SetOptionsEnabled(true);
    StartMatchBtn->setText(QStringLiteral("Start Matching"));
    ShowCount();
}

void TGaiaDR2Picker::Started() { ShowCount(); }

void TGaiaDR2Picker::Refused(const std::string& text) {
    RunOver();
    // The FAILED text is set after RunOver, so it is what the count line ends up showing.
    MatchCountLbl->setText(QString::fromStdString("FAILED: " + text));
}

void TGaiaDR2Picker::AutoMatched() {
    // Counted without a decision from the user, as the run matched on its own.
    ++matched_;
    ShowCount();
}

void TGaiaDR2Picker::Finished(const std::string& note) {
    RunOver();
    // The obvious matches the list refused, which the run left unmatched.
    if (!note.empty()) port_.Prompter().Inform("Gaia DR2 matching: " + note);
}

void TGaiaDR2Picker::Failed(const std::string& text) {
    RunOver();
    MatchCountLbl->setText(QString::fromStdString("FAILED: " + text));
    port_.Prompter().Inform("Gaia DR2 matching failed: " + text);
}

void TGaiaDR2Picker::RestoreControls() {
    // Options are enabled only while no run is active, and decisions only while candidates are
    // pending. The start button stays enabled, so a run can always be stopped.
    SetOptionsEnabled(!run_.IsRunning());
    SetDecisionsEnabled(pending_ != nullptr);
    StartMatchBtn->setEnabled(true);
}

void TGaiaDR2Picker::Candidates(std::unique_ptr<zb::DR2MatchData> data) {
    // Any earlier pending data is replaced; the candidates fill the grid, and the star's summary
    // and position fill the two labels above it.
    pending_ = std::move(data);
    FillGrid();
    StarInfo1Lbl->setText(QString::fromStdString(pending_->starSummary));
    StarInfo2Lbl->setText(QString::fromStdString(pending_->starPosition));
    SetDecisionsEnabled(true);
    StartMatchBtn->setEnabled(true);
}

void TGaiaDR2Picker::FillGrid() {
    // Row i shows candidate i, so a selected row number is used directly as the candidate index by
    // the decision handlers.
    StarListGrid->clearContents();
    StarListGrid->setRowCount(pending_ ? static_cast<int>(pending_->candidates.size()) : 0);
    if (!pending_) return;
    for (int row = 0; row < StarListGrid->rowCount(); ++row) {
        auto* item = new QTableWidgetItem(
            QString::fromStdString(pending_->candidates[static_cast<std::size_t>(row)].summary).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        StarListGrid->setItem(row, 0, item);
    }
    // The first candidate is selected, so a decision button works without a click; with zero
    // candidates, nothing is selected and SelectedRow gives -1.
    if (StarListGrid->rowCount() > 0) StarListGrid->selectRow(0);
}

void TGaiaDR2Picker::EmptyGrid() {
    // Clearing the selection makes SelectedRow give -1 even though the grid keeps a current row.
    StarListGrid->clearSelection();
    StarListGrid->clearContents();
    StarListGrid->setRowCount(0);
}

void TGaiaDR2Picker::Continue(bool stop) {
    // The display is cleared before Decided lets the run go on, so the next Candidates starts from
    // empty. Every caller here passes false.
    pending_.reset();
    EmptyGrid();
    StarInfo1Lbl->clear();
    StarInfo2Lbl->clear();
    Decided(stop);
}

int TGaiaDR2Picker::SelectedRow() const {
    // The grid keeps a current row after its selection is cleared: only a selected one counts.
    const int row = StarListGrid->currentRow();
    return row >= 0 && !StarListGrid->selectedItems().isEmpty() ? row : -1;
}

void TGaiaDR2Picker::MatchSelectedBtnClick() {
    const int row = SelectedRow();
    if (!pending_ || row < 0) return;
    // Decisions are disabled while MatchTo works, so a second click cannot act on the same
    // candidates.
    SetDecisionsEnabled(false);
    std::string refusal;
    // A refusal comes back as text in refusal; a false result without refusal text still ends the
    // decision, but the match is not counted.
    const bool matched = pending_->MatchTo(port_.Context(), row, params_.keepOldParallax, &refusal);
    if (!refusal.empty()) {
        // Nothing was decided: the candidates stay for another choice.
        SetDecisionsEnabled(true);
        port_.Prompter().Inform(refusal);
        return;
    }
    if (matched) ++matched_;
    ShowCount();
    Continue(false);
}

void TGaiaDR2Picker::UseNoPllxBtnClick() {
    const int row = SelectedRow();
    if (!pending_ || row < 0) return;
    SetDecisionsEnabled(false);
    // The star is taken with the candidate but without its parallax; nothing is added to the
    // count.
    pending_->UseWithoutParallax(port_.Context(), row);
    Continue(false);
}

void TGaiaDR2Picker::RejectObjBtnClick() {
    const int row = SelectedRow();
    if (!pending_ || row < 0) return;
    // Reject gives the number of candidates left: below zero nothing happened and the grid stays;
    // zero ends the star as Skip Star does; otherwise the grid is refilled and row 0 selected
    // again.
    const int left = pending_->Reject(port_.Context(), row);
    if (left < 0) return;
    if (left == 0) {
        SkipStarBtnClick();
        return;
    }
    FillGrid();
}

void TGaiaDR2Picker::SkipStarBtnClick() {
    // Nothing is written to the collection; the run simply moves on past this star.
    if (!pending_) return;
    SetDecisionsEnabled(false);
    Continue(false);
}

void TGaiaDR2Picker::AddCompMatchBtnClick() {
    // The candidates stay shown, and the run still waits for a decision.
    if (pending_) pending_->AddComponent(port_.Context());
}
