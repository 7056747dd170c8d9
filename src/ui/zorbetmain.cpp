#include "zorbetmain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QListView>
#include <QMouseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "busycursor.h"
#include "catalogedit.h"
#include "gaiamagsui.h"
#include "mainlocatedit.h"
#include "systemfictionframe.h"
#include "systemnamesframe.h"
#include "maskedfield.h"
#include "qtext.h"
#include "qtprompter.h"
#include "clusteredit.h"
#include "datadialogs.h"
#include "datamenus.h"
#include "estimatemenu.h"
#include "filemenu.h"
#include "filtersmenu.h"
#include "fetchrunner.h"
#include "importmenus.h"
#include "toolmenus.h"
#include "lookupmenus.h"
#include "systemmenus.h"
#include "idfetchjobs.h"
#include "gaiadr2jobs.h"
#include "session.h"
#include "stardataedit.h"
#include "starext2edit.h"
#include "starextraedit.h"
#include "starlistmodel.h"
#include "starlocatedit.h"
#include "uiservices.h"
#include "unstorededits.h"

TZorbetMainForm::TZorbetMainForm(QWidget* parent, ServiceSettings services)
    : QMainWindow(parent),
      listModel_(new StarListModel(this)),
      session_(std::make_unique<zb::Session>(*listModel_)),
      prompter_(std::make_unique<QtPrompter>(this)),
      clipboard_(std::make_unique<QtClipboard>()),
      browser_(std::make_unique<QtBrowser>()),
      services_(std::move(services)) {
    listModel_->SetSource(&session_->List());
    // The list counts its own changes and says when it becomes modified or saved: the
    // caption's mark follows it at once.
    List().SetChangeListener([this] { UpdateModifiedMark(); });
    setWindowTitle(QStringLiteral("Zorbet[*]"));
    BuildControls();
    ConnectHandlers();
    InstallUnstoredEdits();
    fileMenu_ = std::make_unique<FileMenu>(menuBar(), List(), *prompter_, *this, this);
    systemMenus_ = std::make_unique<SystemMenus>(menuBar(), List(), *prompter_, *this, this);
    filtersMenu_ = std::make_unique<FiltersMenu>(menuBar(), List(), *prompter_, *this);
    // File, System, Star, Import, Export, Tools, Position, then Filters before Clusters.
    menuBar()->insertMenu(systemMenus_->ClustersMenu->menuAction(), filtersMenu_->Menu);
    InstallDataMenus();
    SetConfirmClose([this] { return fileMenu_->ConfirmClose() && gaiaJobs_->ConfirmClose(); });
    resize(FirstStartSize());
}

TZorbetMainForm::~TZorbetMainForm() {
    // No item may reach a handler that is going.
    dataMenus_.reset();
    // Every job ends first, while the frames its calls commit and show still exist.
    session_->Jobs().StopAll();
    importMenus_.reset();
    toolMenus_.reset();
    gaiaJobs_.reset();
    // The frames hold pointers into the list: they go before it. The model (a child) is
    // deleted after this body.
    List().SetChangeListener(nullptr);
    // A field left now is left while every frame is whole, not halfway through their
    // destruction; what it refuses is neither told nor marked on a window that is going.
    unstoredTelling_.changed = nullptr;
    unstoredTelling_.quiet = true;
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && isAncestorOf(focus)) focus->clearFocus();
    delete takeCentralWidget();
    confirmClose_ = nullptr;
    idFetch_.reset();
    // Open cluster editors and the look-up and estimate handlers hold the list too.
    qDeleteAll(findChildren<TClusterEditForm*>());
    lookupMenus_.reset();
    estimateMenu_.reset();
    dataDialogs_.reset();
    filtersMenu_.reset();
    systemMenus_.reset();
    fileMenu_.reset();
    session_.reset();
    listModel_->SetSource(nullptr);
}

void TZorbetMainForm::InstallDataMenus() {
    lookupFetcher_ = std::make_unique<zb::NetworkLookupFetcher>(services_.simbad, services_.vizier);
    fetchRunner_ = std::make_unique<QtFetchRunner>(this);
    lookupMenus_ = std::make_unique<LookupMenus>(*session_, *prompter_, *this, *lookupFetcher_, *fetchRunner_,
                                                 services_.simbad);
    InstallIDFetch();
    importMenus_ =
        std::make_unique<ImportMenus>(*session_, *prompter_, *this, *lookupFetcher_, lookupFetcher_->Simbad(), this);
    gaiaJobs_ = std::make_unique<GaiaDR2Jobs>(*session_, *prompter_, *this, this);
    gaiaJobs_->SetAddServices(lookupFetcher_.get(), lookupFetcher_->Simbad());
    toolMenus_ = std::make_unique<ToolMenus>(*session_, *prompter_, *this, lookupMenus_->Commands(), *lookupFetcher_,
                                             lookupFetcher_->Simbad(), *browser_, this);
    estimateMenu_ = std::make_unique<EstimateMenu>(List(), *prompter_, *this);
    dataDialogs_ = std::make_unique<DataDialogs>(List(), *prompter_, *this, this, &session_->Jobs());

    lookupMenus_->acceptSimbadAddress = [this](const std::string& address) {
        return toolMenus_->Commands().CheckSimbadAddress(address);
    };

    // File, System, Star, Import, Export, Tools, Position, Filters, Clusters.
    const DataMenuHandlers handlers{*lookupMenus_, *importMenus_, *gaiaJobs_, *idFetch_,
                                    *toolMenus_,   *estimateMenu_, *dataDialogs_};
    dataMenus_ = std::make_unique<DataMenus>(menuBar(), filtersMenu_->Menu->menuAction(), *session_, *prompter_,
                                             handlers);
}

zb::StarList& TZorbetMainForm::List() { return session_->List(); }

bool TZorbetMainForm::JobHoldsList() const {
    return session_->Jobs().HoldsSystems();
}

void TZorbetMainForm::InstallIDFetch() {
    idFetch_ = std::make_unique<IDFetchJobs>(List(), *prompter_, *this, nullptr, &session_->Jobs());
    idFetch_->settings = services_.vizier;
    idFetch_->showStatus = [this](const QString& text) { statusBar()->showMessage(text); };
}

void TZorbetMainForm::EditClusters() {
    auto* editor = new TClusterEditForm(List(), *prompter_, this);
    editor->show();
}

bool TZorbetMainForm::ReleaseList() { return ReleaseJobs(zb::ListRelease::Replace); }

bool TZorbetMainForm::ReleaseJobs(zb::ListRelease why) {
    // The questions under the normal cursor, the stopping under the busy one.
    NormalCursor normal;
    std::optional<BusyCursor> busy;
    return session_->Jobs().ReleaseList(*prompter_, why, [&busy](bool on) {
        if (on) {
            busy.emplace();
        } else {
            busy.reset();
        }
    });
}

zb::StarSystem* TZorbetMainForm::CurrentSystem() { return List().Proxy().System(); }

void TZorbetMainForm::Guarded(const std::function<void()>& action) { RunGuarded(*prompter_, action); }

// ---------------------------------------------------------------------------------------------
// Controls

void TZorbetMainForm::BuildControls() {
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    // The list and the editor share the width; the user moves the line between them, so long
    // names of a large list can be read.
    ListSplitter = Named(new QSplitter(Qt::Horizontal, central), "ListSplitter");
    ListSplitter->setChildrenCollapsible(false);
    layout->addWidget(ListSplitter);

    ListOfStarSystems = Named(new QListView(ListSplitter), "ListOfStarSystems");
    ListOfStarSystems->setModel(listModel_);
    ListOfStarSystems->setMinimumWidth(80);
    ListOfStarSystems->setUniformItemSizes(true);
    ListOfStarSystems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListOfStarSystems->setSelectionMode(QAbstractItemView::SingleSelection);
    ListSplitter->addWidget(ListOfStarSystems);

    SystemEditorBox = Named(new ElidedTitleBox(QStringLiteral("System Information"), ListSplitter), "SystemEditorBox");
    auto* boxLayout = new QVBoxLayout(SystemEditorBox);
    boxLayout->setContentsMargins(2, 2, 2, 2);
    SystemEditPageSet = Named(new QTabWidget(SystemEditorBox), "SystemEditPageSet");
    // Each page scrolls, so the window keeps its size on a small screen.
    auto scrolled = [](QWidget* page) {
        auto* area = new QScrollArea;
        area->setWidget(page);
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        return area;
    };
    SystemPage = Named(new TSystemNamesFrame(*prompter_, *clipboard_, *browser_, List().Proxy()), "SystemNames");
    SystemPage->SetNameChangedHandler([this] { SystemNameChanged(); });
    SystemEditPageSet->addTab(scrolled(SystemPage), QStringLiteral("Names"));
    SystemEditPageSet->addTab(scrolled(BuildComponentsPage()), QStringLiteral("Components"));
    FictionPage = Named(new TSystemFictionFrame(*prompter_, List().Proxy(), session_->GetCatalogue().Clusters()),
                        "TabSheet1");
    SystemEditPageSet->addTab(scrolled(FictionPage), QStringLiteral("Fiction"));
    boxLayout->addWidget(SystemEditPageSet);
    ListSplitter->addWidget(SystemEditorBox);
    // A wider window widens the editor; the list keeps its width until the user moves it.
    ListSplitter->setStretchFactor(0, 0);
    ListSplitter->setStretchFactor(1, 1);
    ListSplitter->setSizes({kListWidth, std::max(SystemEditorBox->sizeHint().width(), 1)});

    setCentralWidget(central);
}

namespace {

void ForgetLayoutHints(QLayoutItem* item) {
    item->invalidate();
    if (QLayout* layout = item->layout()) {
        for (int i = 0; i < layout->count(); ++i) ForgetLayoutHints(layout->itemAt(i));
    }
}

// What a page asks for now. Its layouts keep what their widgets asked for until the window is
// laid out, which is only when it is shown: before then, the hints are asked anew.
QSize FreshSizeHint(QWidget* page) {
    for (QWidget* widget : page->findChildren<QWidget*>()) widget->updateGeometry();
    ForgetLayoutHints(page->layout());
    return page->sizeHint();
}

}  // namespace

QSize TZorbetMainForm::FirstStartSize() {
    // Room for the widest and tallest edit page without scroll bars beside the list at its
    // width (the pages scroll, so their own size hints do not tell this), never more than the
    // screen offers. The Components page shows other fields for each kind of component.
    ensurePolished();
    QSize pages = SystemPage->sizeHint().expandedTo(FictionPage->sizeHint());
    using Panels = TCoreStarDataFrame::PanelMode;
    const Panels shown = StarDataCoreFrame->Mode();
    for (const Panels kind : {Panels::Star, Panels::WhiteDwarf, Panels::BrownDwarf}) {
        StarDataCoreFrame->SwitchPanels(kind);
        pages = pages.expandedTo(FreshSizeHint(ComponentTab));
    }
    StarDataCoreFrame->SwitchPanels(shown);
    FreshSizeHint(ComponentTab);
    const QStyle* style = this->style();
    const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int frames = 2 * (style->pixelMetric(QStyle::PM_DefaultFrameWidth) + 8) + scrollBar;
    const int width = kListWidth + ListSplitter->handleWidth() + pages.width() + 2 * frames;
    const int height = menuBar()->sizeHint().height() + SystemEditPageSet->tabBar()->sizeHint().height() +
                       fontMetrics().height() + pages.height() + 2 * frames;
    QSize size(std::max(width, 851), std::max(height, 557));
    if (const QScreen* screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        size = size.boundedTo(QSize(room.width() * 95 / 100, room.height() * 90 / 100));
    }
    return size;
}

QWidget* TZorbetMainForm::BuildComponentsPage() {
    ComponentTab = Named(new QWidget, "ComponentTab");
    auto* layout = new QVBoxLayout(ComponentTab);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    ComponentTabControl = Named(new QTabBar(ComponentTab), "ComponentTabControl");
    ComponentTabControl->setExpanding(false);
    // Room for one row of tabs even before the first system is shown: an empty bar has no
    // height, and the frames below would take it all.
    ComponentTabControl->addTab(QStringLiteral("Star 1"));
    ComponentTabControl->setMinimumHeight(ComponentTabControl->sizeHint().height());
    ComponentTabControl->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    ComponentTabControl->removeTab(0);
    layout->addWidget(ComponentTabControl);

    auto* body = new QHBoxLayout;
    StarDataCoreFrame = Named(new TCoreStarDataFrame(*prompter_, ComponentTab), "StarDataCoreFrame");
    body->addWidget(StarDataCoreFrame, 1);
    auto* right = new QVBoxLayout;
    StarCatIDFrame = Named(new TCatalogIDEditFrame(*prompter_, *clipboard_, *browser_, ComponentTab), "StarCatIDFrame");
    right->addWidget(StarCatIDFrame);
    body->addLayout(right);
    layout->addLayout(body, 1);

    ExtraStarDataTabs = Named(new QTabWidget(ComponentTab), "ExtraStarDataTabs");
    StarFluxTEffFrame = Named(new TStarExtras2Frame(*prompter_), "StarFluxTEffFrame");
    ExtraStarDataTabs->addTab(StarFluxTEffFrame, QStringLiteral("Fluxes and TEff"));
    auto* extraPage = new QWidget;
    auto* extraLayout = new QGridLayout(extraPage);
    extraLayout->setContentsMargins(2, 2, 2, 2);
    UseSepLocatCB = Named(new QCheckBox(QStringLiteral("Use Separate Location"), extraPage), "UseSepLocatCB");
    extraLayout->addWidget(UseSepLocatCB, 0, 0);
    StarLocatFrame1 = Named(new TStarLocatFrame(*prompter_, extraPage), "StarLocatFrame1");
    extraLayout->addWidget(StarLocatFrame1, 1, 0);
    StarExtraDataFrame1 = Named(new TStarExtraDataFrame(*prompter_, extraPage), "StarExtraDataFrame1");
    extraLayout->addWidget(StarExtraDataFrame1, 1, 1);
    PreMainSeqCB = Named(new QCheckBox(QStringLiteral("Pre Main Sequence"), extraPage), "PreMainSeqCB");
    youngChoice_ = new ChoiceModified(*prompter_, PreMainSeqCB);
    extraLayout->addWidget(PreMainSeqCB, 0, 1);
    extraLayout->setRowStretch(2, 1);
    ExtraStarDataTabs->addTab(extraPage, QStringLiteral("Extra Data"));
    GaiaMagsFrame1 = Named(new TGaiaMagsFrame(*prompter_), "GaiaMagsFrame1");
    ExtraStarDataTabs->addTab(GaiaMagsFrame1, QStringLiteral("More Magnitudes"));
    layout->addWidget(ExtraStarDataTabs);
    return ComponentTab;
}

void TZorbetMainForm::ConnectHandlers() {
    // The list: a user's choice of row runs the edit cycle; the list's own moves of its
    // current row only move the view.
    // A choice that failed leaves the list's line on the system that is current.
    ConnectGuarded(
        *prompter_, ListOfStarSystems->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current, const QModelIndex&) {
            if (followingList_ || listChanges_ > 0 || !current.isValid()) return;
            ListOfStarSystemsClick(current.row());
        },
        [this] { SelectListRow(List().CurrentIndex()); });
    ConnectGuarded(*prompter_, listModel_, &StarListModel::currentRowChanged, this,
                   [this](int row) { SelectListRow(row); });
    ListOfStarSystems->setContextMenuPolicy(Qt::CustomContextMenu);
    ConnectGuarded(*prompter_, ListOfStarSystems, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& pos) { ListPopupAt(pos, true); });

    ConnectGuarded(*prompter_, UseSepLocatCB, &QCheckBox::toggled, this,
                   [this](bool on) { IndepLocationCBChange(on); });
    ConnectGuarded(*prompter_, PreMainSeqCB, &QCheckBox::toggled, this,
                   [this](bool on) { PreMainSeqCBChange(on); });
    ConnectGuarded(*prompter_, ComponentTabControl, &QTabBar::currentChanged, this,
                   [this](int index) { ComponentTabControlChange(index); });
}

// ---------------------------------------------------------------------------------------------
// Life cycle

bool TZorbetMainForm::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && !activationQueued_) {
        // After the handler that opened a box has finished, never inside it.
        activationQueued_ = true;
        try {
            PostGuarded(*prompter_, this, [this] {
                activationQueued_ = false;
                if (QApplication::activeModalWidget() == nullptr) FormActivate();
            });
        } catch (...) {
            // Not queued (memory ran out): nothing may reach Qt, and the next activation tries again.
            activationQueued_ = false;
        }
    }
    return QMainWindow::event(event);
}

bool TZorbetMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched != watchedWindow_ || event->type() != QEvent::MouseButtonPress)
        return QMainWindow::eventFilter(watched, event);
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton) return false;
    QWidget* target = childAt(press->position().toPoint());
    if (target == nullptr || !ListOfStarSystems->isAncestorOf(target)) return false;
    // The press takes the focus from a field, whose exit may meet a refused value, then shows
    // another system, which drops it: one act, told in one box.
    Guarded([this, watched, event] {
        TellingTogether([watched, event] { static_cast<QObject*>(watched)->event(event); });
    });
    return true;
}

void TZorbetMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (QWindow* window = windowHandle(); window != nullptr && window != watchedWindow_) {
        watchedWindow_ = window;
        window->installEventFilter(this);
    }
    // The window shown without becoming active (offscreen, another window in front) still
    // shows the Sun.
    if (firstActivationPending_ || listFillPending_) Guarded([this] { FirstActivation(); });
}

void TZorbetMainForm::closeEvent(QCloseEvent* event) {
    // The window stays, with the user's work, unless every step of closing succeeded.
    event->ignore();
    Guarded([this, event] {
        // A job still working on the list is stopped first; what it applied stays.
        if (!ReleaseJobs(zb::ListRelease::Close)) return;
        // The question commits first, and names what the frames hold that the list refused,
        // which then goes with the window without another word.
        if (confirmClose_ && !confirmClose_()) return;
        DropUnstored();
        event->accept();
    });
}

void TZorbetMainForm::FirstActivation() {
    if (firstActivationPending_) {
        loadingGuard_ = false;
        SystemPage->InstallUseHandler();
        SystemPage->MainLocatEditFrame1->SetParallaxChangedHandler([this] { SystemParallaxChanged(); });
        // Runs inside the frame's guarded command, whose restore step shows the identifiers as
        // held.
        StarCatIDFrame->SetMoveHandler([this](TCatalogIDEditFrame& frame) { MoveIDToSystem(frame); });
        StarCatIDFrame->SetStarBase(nullptr);
        StarDataCoreFrame->FillPickers();
        StarDataCoreFrame->SetStar(nullptr, nullptr, 0);
        StarExtraDataFrame1->Reset();
        StarLocatFrame1->SetParallaxChangedHandler([this] { StarParallaxChanged(); });
        StarLocatFrame1->setEnabled(false);
        StarFluxTEffFrame->Reset();
        GaiaMagsFrame1->Reset();
        StarFluxTEffFrame->SetDataChangedHandler([this] { FluxDataChanged(); });
        firstActivationPending_ = false;
    }
    if (listFillPending_) {
        List().FillListBox();
        List().SetCurrent(0);
        ShowCurrentSystem();
        listFillPending_ = false;
    }
}

void TZorbetMainForm::FormActivate() {
    if (firstActivationPending_ || listFillPending_) {
        FirstActivation();
        return;
    }
    // A dialog may have changed the model: show it again, but first write back what the
    // controls hold, so nothing typed before the switch is lost (the frames write only the
    // fields the user changed).
    CommitEdits();
    ShowCurrentSystem();
}

void TZorbetMainForm::SetCaptionFile(const std::string& fileName) {
    // A new list has no file: the caption names none.
    setWindowTitle(fileName.empty() ? QStringLiteral("Zorbet[*]")
                                    : QStringLiteral("Zorbet - (") + Q(fileName) + QStringLiteral(")[*]"));
    UpdateModifiedMark();
}

// ---------------------------------------------------------------------------------------------
// The edit cycle

void TZorbetMainForm::SelectListRow(int row) {
    followingList_ = true;
    if (row >= 0 && row < listModel_->rowCount()) {
        ListOfStarSystems->setCurrentIndex(listModel_->index(row));
    } else {
        ListOfStarSystems->clearSelection();
        ListOfStarSystems->setCurrentIndex(QModelIndex());
    }
    followingList_ = false;
}

void TZorbetMainForm::ListOfStarSystemsClick(int row) {
    if (row < 0 || row >= List().ShownCount()) return;
    // A value the commit meets and the showing then drops is told once, in one box.
    TellingTogether([this, row] {
        CommitEdits();
        List().SetCurrent(row);
        ShowCurrentSystem();
    });
    SelectListRow(List().CurrentIndex());
}

void TZorbetMainForm::CommitEdits() {
    if (CurrentSystem() == nullptr) return;
    SaveStarFrames();
    SaveSystemEdits();
}

void TZorbetMainForm::SaveStarFrames() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    StarDataCoreFrame->SaveAll();
    if (system->IsSun()) return;
    StarExtraDataFrame1->SaveAll(/*stopAtRefusal=*/false);
    if (zb::StarInfo* star = List().Proxy().CurrentStarAsStar(); star != nullptr && youngChoice_->Modified()) {
        star->SetYoung(PreMainSeqCB->isChecked());
        youngChoice_->ClearModified();
    }
    StarLocatFrame1->SaveAll();
    StarFluxTEffFrame->SaveAll();
    GaiaMagsFrame1->SaveAll();
}

void TZorbetMainForm::SaveSystemEdits() {
    if (CurrentSystem() == nullptr) return;
    SystemPage->SaveAll();
    FictionPage->SaveAll();
}

std::vector<UnstoredEdits*> TZorbetMainForm::AllUnstored() {
    // In the order of the pages.
    return {&SystemPage->Unstored(),        &SystemPage->MainLocatEditFrame1->Unstored(),
            &StarDataCoreFrame->Unstored(), &StarFluxTEffFrame->Unstored(),
            &StarLocatFrame1->Unstored(),   &StarExtraDataFrame1->Unstored(),
            &GaiaMagsFrame1->Unstored(),    &FictionPage->Unstored()};
}

void TZorbetMainForm::InstallUnstoredEdits() {
    const auto page = [](const char* name) { return [name] { return std::string(name); }; };
    SystemPage->Unstored().SetPlace(page("Names page"));
    SystemPage->MainLocatEditFrame1->Unstored().SetPlace(page("Names page"));
    const auto component = [this] {
        return "Components page, " + S(ComponentTabControl->tabText(ComponentTabControl->currentIndex()));
    };
    const auto componentTab = [component](const char* tab) {
        return [component, tab] { return component() + ", " + tab; };
    };
    StarDataCoreFrame->Unstored().SetPlace(component);
    StarFluxTEffFrame->Unstored().SetPlace(componentTab("Fluxes and TEff"));
    StarLocatFrame1->Unstored().SetPlace(componentTab("Extra Data"));
    StarExtraDataFrame1->Unstored().SetPlace(componentTab("Extra Data"));
    GaiaMagsFrame1->Unstored().SetPlace(componentTab("More Magnitudes"));
    FictionPage->Unstored().SetPlace(page("Fiction page"));
    for (UnstoredEdits* edits : AllUnstored()) edits->ShareTelling(unstoredTelling_);
    // The caption's mark stays while a field holds what the list refused: the file lacks it.
    unstoredTelling_.changed = [this] { UpdateModifiedMark(); };
}

bool TZorbetMainForm::HoldsUnstored() {
    const std::vector<UnstoredEdits*> all = AllUnstored();
    return std::any_of(all.begin(), all.end(), [](const UnstoredEdits* edits) { return !edits->Empty(); });
}

void TZorbetMainForm::CommitEditsUntold() {
    const QuietUnstored quiet(unstoredTelling_);
    CommitEdits();
}

std::string TZorbetMainForm::NameUnstored() {
    std::string text;
    for (UnstoredEdits* edits : AllUnstored()) UnstoredEdits::Join(text, edits->NamePending());
    return text;
}

void TZorbetMainForm::DropUnstored() {
    for (UnstoredEdits* edits : AllUnstored()) edits->Drop();
}

void TZorbetMainForm::ShowNoSystem() {
    // Every frame lets go of the system it showed, so nothing typed can reach a system that
    // is not current; the pages are blank and disabled until a system is shown again.
    DetachStarFrames();
    StarExtraDataFrame1->Reset();
    StarLocatFrame1->setEnabled(false);
    SystemPage->ShowNoSystem();
    FictionPage->ShowNoSystem();
    {
        const QSignalBlocker blockPreMainSeq(PreMainSeqCB);
        PreMainSeqCB->setChecked(false);
        const QSignalBlocker blockSepLocat(UseSepLocatCB);
        UseSepLocatCB->setChecked(false);
    }
    loadingGuard_ = true;
    while (ComponentTabControl->count() > 0) ComponentTabControl->removeTab(0);
    loadingGuard_ = false;
    SystemEditorBox->setTitle(QStringLiteral("System Information"));
    SystemEditPageSet->setEnabled(false);
    systemMenus_->UpdateSystemMenus();
    systemMenus_->ComponentShown(0);
    SelectListRow(-1);
}

void TZorbetMainForm::TellingTogether(const std::function<void()>& act) {
    TellTogether(unstoredTelling_, *prompter_, act);
}

void TZorbetMainForm::ShowCurrentSystem() {
    TellingTogether([this] { ShowCurrentSystemNow(); });
}

void TZorbetMainForm::ShowCurrentSystemNow() {
    zb::StarSystem* system = CurrentSystem();
    if (filtersMenu_) filtersMenu_->ShowFilterInForce();
    if (system == nullptr) {
        ShowNoSystem();
        UpdateModifiedMark();
        return;
    }
    SystemEditPageSet->setEnabled(true);
    SystemPage->ShowSystem();
    ShowEditorCaption();
    FictionPage->ShowSystem();

    ShowComponentTabs();
    // The list line shows the name the system is shown by.
    if (List().CurrentIndex() >= 0) listModel_->RowsChanged(List().CurrentIndex(), 1);
    SelectListRow(List().CurrentIndex());
    systemMenus_->UpdateSystemMenus();
    UpdateModifiedMark();
}

void TZorbetMainForm::ShowComponentTabs() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    loadingGuard_ = true;
    // The labels are rebuilt in place, so the bar keeps its scroll position and no tab change
    // runs while the guard is up.
    const std::vector<std::string> labels = systemMenus_->Commands.ComponentLabels();
    while (ComponentTabControl->count() > static_cast<int>(labels.size()))
        ComponentTabControl->removeTab(ComponentTabControl->count() - 1);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const int at = static_cast<int>(i);
        if (at < ComponentTabControl->count()) ComponentTabControl->setTabText(at, Q(labels[i]));
        else ComponentTabControl->addTab(Q(labels[i]));
    }
    // The tab of the selected component (the first after a change of system; a component
    // command may have selected another), so the tab always names what the frames show.
    ComponentTabControl->setCurrentIndex(std::max(List().Proxy().StarIndex(), 1) - 1);
    loadingGuard_ = false;
    ShowCurrentStar();
}

int TZorbetMainForm::SelectedComponentTab() const { return ComponentTabControl->currentIndex(); }

void TZorbetMainForm::ListChanging(bool changing) { listChanges_ += changing ? 1 : -1; }

void TZorbetMainForm::DetachStarFrames() {
    TellingTogether([this] { DetachStarFramesNow(); });
}

void TZorbetMainForm::DetachStarFramesNow() {
    GaiaMagsFrame1->Reset();
    StarFluxTEffFrame->Reset();
    StarDataCoreFrame->SetStar(nullptr, nullptr, 1);
    StarCatIDFrame->SetStarBase(nullptr);
    StarExtraDataFrame1->Detach(false);
    {
        const QSignalBlocker block(UseSepLocatCB);
        StarLocatFrame1->SetLocation(nullptr);
    }
}

void TZorbetMainForm::DetachSystemLocation() {
    SystemPage->MainLocatEditFrame1->SaveAll(/*tellNoLocation=*/false);
    SystemPage->MainLocatEditFrame1->SetLocation(nullptr);
}

void TZorbetMainForm::AddCatalogIDs(bool toSystem, std::string_view text) {
    TCatalogIDEditFrame* frame = toSystem ? SystemPage->CatalogIDEditSystem : StarCatIDFrame;
    frame->AddIDList(text, true);
}

void TZorbetMainForm::ListPopupAt(const QPoint& pos, bool show) {
    const QModelIndex index = ListOfStarSystems->indexAt(pos);
    systemMenus_->MainListPopupMenuPopup(index.isValid() ? index.row() : -1);
    if (show) systemMenus_->MainListPopupMenu->popup(ListOfStarSystems->viewport()->mapToGlobal(pos));
}

void TZorbetMainForm::ShowEditorCaption() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    // The name the list holds: a name it refused may still stand in its field.
    QString caption = QStringLiteral("Edit System : ") + Q(system->DisplayName()) + QStringLiteral("  [ ");
    if (system->IsSun()) {
        caption += QStringLiteral("G2V ]");
    } else {
        caption += Q(system->SpectralTypesText()) + QStringLiteral(" ] ");
        const std::string averaged = system->AveragedLocationText();
        if (!averaged.empty()) caption += QStringLiteral("(") + Q(averaged) + QStringLiteral(")");
    }
    SystemEditorBox->setTitle(caption);
}


void TZorbetMainForm::ShowCurrentStar() {
    TellingTogether([this] { ShowCurrentStarNow(); });
}

void TZorbetMainForm::ShowCurrentStarNow() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    ShowStarFrames();
    ShowStarExtraData();
    ShowStarLocation();
    systemMenus_->ComponentShown(system->StarCount());
}

void TZorbetMainForm::ShowStarFrames() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    zb::StarProxy& proxy = List().Proxy();
    if (system->IsSun()) {
        StarDataCoreFrame->ShowSun();
        StarCatIDFrame->SetStarBase(nullptr);
        StarCatIDFrame->setEnabled(false);
        StarFluxTEffFrame->ShowSunValues();
        GaiaMagsFrame1->ShowSunValues();
        return;
    }
    StarCatIDFrame->setEnabled(true);
    zb::NewStarBase* star = proxy.CurrentStar();
    StarDataCoreFrame->SetStar(star, system, system->StarCount());
    StarCatIDFrame->SetStarBase(star);
    if (star != nullptr) StarFluxTEffFrame->SetStar(star);
    else StarFluxTEffFrame->Reset();
    GaiaMagsFrame1->SetStar(star);
}

void TZorbetMainForm::ShowStarExtraData() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    const QSignalBlocker block(PreMainSeqCB);
    youngChoice_->ClearModified();
    if (system->IsSun()) {
        StarExtraDataFrame1->setEnabled(true);
        StarExtraDataFrame1->ShowSunValues(false);
        PreMainSeqCB->setChecked(false);
        PreMainSeqCB->setEnabled(false);
        return;
    }
    zb::StarInfo* star = List().Proxy().CurrentStarAsStar();
    if (star == nullptr) {
        StarExtraDataFrame1->Detach(false);
        StarExtraDataFrame1->setEnabled(false);
        PreMainSeqCB->setChecked(false);
        PreMainSeqCB->setEnabled(false);
        return;
    }
    StarExtraDataFrame1->setEnabled(true);
    StarExtraDataFrame1->SetStar(star, false);
    PreMainSeqCB->setEnabled(true);
    PreMainSeqCB->setChecked(star->IsYoung());
}

void TZorbetMainForm::ShowStarLocation() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    zb::StarProxy& proxy = List().Proxy();
    const QSignalBlocker block(UseSepLocatCB);
    if (system->IsSun() || proxy.StarIndex() <= 1) {
        StarLocatFrame1->SetLocation(nullptr);
        StarLocatFrame1->setEnabled(false);
        UseSepLocatCB->setChecked(false);
        UseSepLocatCB->setEnabled(false);
        return;
    }
    UseSepLocatCB->setEnabled(true);
    if (zb::Location* own = proxy.StarLocation()) {
        StarLocatFrame1->setEnabled(true);
        StarLocatFrame1->SetLocation(own);
        UseSepLocatCB->setChecked(true);
    } else {
        StarLocatFrame1->SetLocation(nullptr);
        StarLocatFrame1->setEnabled(false);
        UseSepLocatCB->setChecked(false);
    }
}

void TZorbetMainForm::SystemNameChanged() {
    if (List().CurrentIndex() >= 0) listModel_->RowsChanged(List().CurrentIndex(), 1);
    ShowEditorCaption();
}

void TZorbetMainForm::ComponentTabControlChange(int index) {
    if (loadingGuard_ || ComponentTabControl->count() == 0 || CurrentSystem() == nullptr) return;
    TellingTogether([this, index] {
        SaveStarFrames();
        if (index >= 0) {
            List().Proxy().SelectStar(index + 1);
            ShowCurrentStar();
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Field handlers

void TZorbetMainForm::IndepLocationCBChange(bool checked) {
    zb::StarSystem* system = CurrentSystem();
    zb::NewStarBase* star = List().Proxy().CurrentStar();
    if (system == nullptr || star == nullptr) return;
    if (checked == star->HasLocation()) return;
    if (!checked) {
        StarLocatFrame1->SetLocation(nullptr);
        StarLocatFrame1->setEnabled(false);
        star->FreeLocation();
    } else {
        if (!star->SetLocationCopy(system->GetLocation(), true)) return;
        StarLocatFrame1->setEnabled(true);
        StarLocatFrame1->SetLocation(star->GetLocation());
    }
}

void TZorbetMainForm::PreMainSeqCBChange(bool checked) {
    zb::StarInfo* star = List().Proxy().CurrentStarAsStar();
    if (star == nullptr || star->IsYoung() == checked) return;
    star->SetYoung(checked);
    youngChoice_->ClearModified();
    StarDataCoreFrame->SaveSpectralType();
}

// ---------------------------------------------------------------------------------------------
// Frame handlers

void TZorbetMainForm::MoveIDToSystem(TCatalogIDEditFrame& frame) {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr || system->IsSun()) return;
    // The frame adds to the system first and takes the identifier from the star only then.
    if (!frame.MoveSelectedIDTo(*system)) return;
    SystemPage->CatalogIDEditSystem->ReloadIDs();
}

void TZorbetMainForm::SystemParallaxChanged() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    const bool copied = system->ParallaxChanged(0);
    StarDataCoreFrame->ShowEstimates();
    if (copied) StarLocatFrame1->ShowLocation();
}

void TZorbetMainForm::StarParallaxChanged() {
    zb::StarSystem* system = CurrentSystem();
    if (system == nullptr) return;
    system->ParallaxChanged(List().Proxy().StarIndex());
    StarDataCoreFrame->ShowEstimates();
}

void TZorbetMainForm::FluxDataChanged() { StarDataCoreFrame->ParallaxChanged(); }

// ---------------------------------------------------------------------------------------------
// The modified mark

void TZorbetMainForm::UpdateModifiedMark() {
    // Setting the mark sets the title anew, a round trip to the display server: only when it
    // changes.
    const bool modified = List().IsModified() || HoldsUnstored() || (fileMenu_ && fileMenu_->GlobalNotesHoldRefused());
    if (modified != isWindowModified()) setWindowModified(modified);
}
