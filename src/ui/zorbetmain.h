#pragma once
// The program's main window: the list of systems on the left, the editor of the current system
// on the right (names and designations, the system's identifiers and location, the components
// with their frames, the fictional data and the clusters). It owns the session from its
// creation to its destruction.
//
// The edit cycle: a click in the list commits what the controls hold for the system shown so
// far (the component frames, then the system controls), makes the clicked system current and
// shows it. Single system fields are written back when their control is left.
#include <QMainWindow>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mainhooks.h"
#include "qtext.h"
#include "unstorededits.h"
#include "simbad.h"
#include "vizier.h"
#include "zb_types.h"

class QCheckBox;
class QPoint;
class QGroupBox;
class QListView;
class QSize;
class QSplitter;
class QTabBar;
class QTabWidget;
class ChoiceModified;
class DataDialogs;
class DataMenus;
class EstimateMenu;
class FileMenu;
class FiltersMenu;
class LookupMenus;
class ImportMenus;
class ToolMenus;
class QtFetchRunner;
class SystemMenus;
class IDFetchJobs;
class GaiaDR2Jobs;
class QtPrompter;
class QtClipboard;
class QtBrowser;
class StarListModel;
class TCatalogIDEditFrame;
class TCoreStarDataFrame;
class TGaiaMagsFrame;
class TStarExtraDataFrame;
class TStarExtras2Frame;
class TStarLocatFrame;
class TSystemFictionFrame;
class TSystemNamesFrame;

namespace zb {
enum class ListRelease;
class NetworkLookupFetcher;
class Session;
class StarList;
class StarSystem;
}  // namespace zb

// The outside services the window's look-ups, imports and jobs reach: the public ones unless
// given (tests point them at a loopback server).
struct ServiceSettings {
    zb::SimbadSettings simbad;
    zb::VizierSettings vizier;
};

class TZorbetMainForm : public QMainWindow, public MainWindowHooks {
    Q_OBJECT
public:
    explicit TZorbetMainForm(QWidget* parent = nullptr, ServiceSettings services = {});
    ~TZorbetMainForm() override;

    zb::Session& GetSession() { return *session_; }
    StarListModel& ListModel() { return *listModel_; }
    // The System, Star and Clusters menus and the list popup.
    SystemMenus& Menus() { return *systemMenus_; }
    // The Import, Export, Tools and Position menus.
    DataMenus& Data() { return *dataMenus_; }
    // The export and check dialogs behind them.
    DataDialogs& Dialogs() { return *dataDialogs_; }

    // The systems list's width at the first start.
    static constexpr int kListWidth = 185;

    // ---- Controls (object names as the members) ----
    QSplitter* ListSplitter;  // the systems list, then the editor
    QListView* ListOfStarSystems;
    ElidedTitleBox* SystemEditorBox;  // its caption names the system shown, never widening the window
    QTabWidget* SystemEditPageSet;
    // Names page (object name "SystemNames").
    TSystemNamesFrame* SystemPage;
    // Components page.
    QWidget* ComponentTab;
    QTabBar* ComponentTabControl;
    TCoreStarDataFrame* StarDataCoreFrame;
    TCatalogIDEditFrame* StarCatIDFrame;
    QTabWidget* ExtraStarDataTabs;
    TStarExtras2Frame* StarFluxTEffFrame;
    QCheckBox* UseSepLocatCB;
    TStarLocatFrame* StarLocatFrame1;
    TStarExtraDataFrame* StarExtraDataFrame1;
    QCheckBox* PreMainSeqCB;
    TGaiaMagsFrame* GaiaMagsFrame1;
    // Fiction page (object name "TabSheet1").
    TSystemFictionFrame* FictionPage;

    // ---- MainWindowHooks ----
    void CommitEdits() override;
    void ShowCurrentSystem() override;
    void SetCaptionFile(const std::string& fileName) override;
    void ListChanging(bool changing) override;
    void DetachStarFrames() override;
    void DetachSystemLocation() override;
    void ShowComponentTabs() override;
    int SelectedComponentTab() const override;
    void AddCatalogIDs(bool toSystem, std::string_view text) override;
    void EditClusters() override;
    bool ReleaseList() override;
    void CommitEditsUntold() override;
    std::string NameUnstored() override;
    void DropUnstored() override;
    void UnstoredChanged() override { UpdateModifiedMark(); }

    // ---- The edit cycle and its parts ----
    // What a click on list row `row` does: commit, select, show.
    void ListOfStarSystemsClick(int row);
    void SaveStarFrames() override;
    void SaveSystemEdits();
    void ShowCurrentStar();
    // No system is current (a filter left the view empty): every frame blank, disabled and
    // holding nothing.
    void ShowNoSystem();
    // The list popup opening at pos (viewport coordinates of the list): it remembers the row there.
    void ListPopupAt(const QPoint& pos, bool show);
    void ShowStarFrames();
    void ShowStarExtraData();
    void ShowStarLocation();
    void ComponentTabControlChange(int index);

    // The frame handlers installed at the first activation.
    void MoveIDToSystem(TCatalogIDEditFrame& frame);
    void SystemParallaxChanged();
    void StarParallaxChanged();
    void FluxDataChanged();

    // Whether the window may close; the File menu's question is installed here.
    void SetConfirmClose(std::function<bool()> confirm) { confirmClose_ = std::move(confirm); }

    // A background job works on the list: commands that release the list or its systems
    // (New, Open, delete, merge) must first have it stopped (IDFetch().ReleaseList()).
    bool JobHoldsList() const override;
    IDFetchJobs& IDFetch() { return *idFetch_; }
    GaiaDR2Jobs& GaiaDR2() { return *gaiaJobs_; }

protected:
    bool event(QEvent* event) override;
    // A press on the list of systems, watched on the window before it reaches any widget.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildControls();
    // The window's size at the first start.
    QSize FirstStartSize();
    QWidget* BuildComponentsPage();
    void ConnectHandlers();
    void InstallIDFetch();

    // The first activation installs the frame handlers and fills the list; later ones commit
    // what the controls hold and show the current system again.
    void FormActivate();
    void FirstActivation();

    zb::StarList& List();
    zb::StarSystem* CurrentSystem();
    // Runs a handler; a model error ends it with its message.
    void Guarded(const std::function<void()>& action);
    // Every job that holds the list is stopped on Yes to its question, or refuses.
    bool ReleaseJobs(zb::ListRelease why);

    // The list line and the editor's caption after the shown name may have changed.
    void SystemNameChanged();
    void ShowEditorCaption();

    // Field handlers of the components page.
    void IndepLocationCBChange(bool checked);
    void PreMainSeqCBChange(bool checked);

    // The caption's mark shows whether the list is modified, or a field or the Global Notes
    // dialog holds what the list refused.
    void UpdateModifiedMark();
    // Runs act (one act of the user's, or a showing) with what the frames refuse and drop
    // meanwhile told in one box at its end.
    void TellingTogether(const std::function<void()>& act);
    void ShowCurrentSystemNow();
    void ShowCurrentStarNow();
    void DetachStarFramesNow();
    // The frames' refused values: each frame's, their places and how they are told.
    std::vector<UnstoredEdits*> AllUnstored();
    void InstallUnstoredEdits();
    bool HoldsUnstored();
    void SelectListRow(int row);

    // The model outlives the session, whose list reports to it.
    StarListModel* listModel_;
    std::unique_ptr<zb::Session> session_;
    std::unique_ptr<QtPrompter> prompter_;
    std::unique_ptr<QtClipboard> clipboard_;
    std::unique_ptr<QtBrowser> browser_;

    ChoiceModified* youngChoice_;
    // How every frame tells what it refuses; the frames go before it.
    UnstoredTelling unstoredTelling_;

    // The window whose presses are watched (made when the window is first shown).
    QPointer<QWindow> watchedWindow_;
    bool firstActivationPending_ = true;
    bool listFillPending_ = true;
    bool activationQueued_ = false;
    bool loadingGuard_ = false;
    // The view is being moved to the list's current row: not a user's click.
    bool followingList_ = false;
    // Menu commands changing the list now (nested calls count).
    int listChanges_ = 0;

    // The File menu's question before closing; true closes.
    std::function<bool()> confirmClose_ = [] { return true; };
    // The menus' commands; they use the list, so they go before the session.
    std::unique_ptr<FileMenu> fileMenu_;
    std::unique_ptr<FiltersMenu> filtersMenu_;
    std::unique_ptr<SystemMenus> systemMenus_;
    // The data menus' handler providers, with the services the look-ups reach, then the table
    // that makes the four menus over them.
    ServiceSettings services_;
    std::unique_ptr<zb::NetworkLookupFetcher> lookupFetcher_;
    std::unique_ptr<QtFetchRunner> fetchRunner_;
    std::unique_ptr<LookupMenus> lookupMenus_;
    std::unique_ptr<IDFetchJobs> idFetch_;
    std::unique_ptr<ImportMenus> importMenus_;
    std::unique_ptr<GaiaDR2Jobs> gaiaJobs_;
    std::unique_ptr<ToolMenus> toolMenus_;
    std::unique_ptr<EstimateMenu> estimateMenu_;
    std::unique_ptr<DataDialogs> dataDialogs_;
    std::unique_ptr<DataMenus> dataMenus_;
    void InstallDataMenus();
};
