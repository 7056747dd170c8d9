#pragma once
// The systems list as Qt sees it: rows asked for on demand from the star list, which tells the
// model what changed through the core's list-view interface.
#include <QAbstractListModel>

#include "boundary.h"

class StarListModel final : public QAbstractListModel, public zb::ListViewSink {
    Q_OBJECT
public:
    explicit StarListModel(QObject* parent = nullptr);

    // The list whose rows are shown; null shows nothing. Not owned.
    void SetSource(const zb::ListRowSource* source);
    int CurrentRow() const { return currentRow_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void RowsReset() override;
    void RowsInserted(int first, int count) override;
    void RowsRemoved(int first, int count) override;
    void RowsChanged(int first, int count) override;
    void CurrentRowChanged(int row) override;

signals:
    // The list moved its current row (-1: none); the view follows.
    void currentRowChanged(int row);

private:
    int SourceRow(int row) const;

    const zb::ListRowSource* source_ = nullptr;
    // A change being announced: rows from pendingFirst_ on are shifted by pendingCount_ in
    // the list (positive: inserted, negative: removed).
    int pendingFirst_ = 0;
    int pendingCount_ = 0;
    // Rows the view was last told of: the list has already changed when it reports.
    int rows_ = 0;
    int currentRow_ = -1;
};
