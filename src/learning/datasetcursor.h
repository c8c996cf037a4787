/*
 * Passes each cursor call on to a DataSet, so that controls written for RecordCursor can move
 * through and edit its rows. The adapter keeps no position or edit state of its own, so a move
 * made directly on the data set shows through the cursor at once, and the other way round.
 */
#pragma once
// A profile's data set as the cursor of the data-bound controls.

#include "store/dataset.h"
#include "widgets/recordcursor.h"

namespace orv {

class DataSetCursor final : public RecordCursor {
public:
    explicit DataSetCursor(DataSet& set) : m_set(set) {}

    bool active() const override { return m_set.active(); }
    bool editing() const override { return m_set.editing(); }
    int recNo() const override { return m_set.recNo(); }
    int recordCount() const override { return m_set.recordCount(); }

    void first() override { m_set.first(); }
    void prior() override { m_set.prior(); }
    void next() override { m_set.next(); }
    void last() override { m_set.last(); }
    void moveTo(int position) override { m_set.moveTo(position); }
    void reopen() override { m_set.reopen(); }

    bool hasField(const QString& name) const override { return m_set.hasField(name); }
    QString fieldText(const QString& name) const override { return m_set.fieldText(name); }
    qint64 fieldInt(const QString& name) const override { return m_set.fieldInt(name); }
    void setField(const QString& name, const QString& value) override {
        m_set.setField(name, value);
    }
    void setField(const QString& name, qint64 value) override { m_set.setField(name, value); }

    void edit() override { m_set.edit(); }
    void insert() override { m_set.insert(); }
    void post() override { m_set.post(); }
    void cancel() override { m_set.cancel(); }
    void remove() override { m_set.remove(); }

private:
    // Borrowed, not owned: the data set must outlive the cursor. Two cursors over one set share
    // its position and its edit state.
    DataSet& m_set;
};

} // namespace orv
