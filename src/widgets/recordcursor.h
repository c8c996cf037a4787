#pragma once
// What a data-bound control asks of the rows it shows: a cursor over rows of named fields
// that can be moved, edited, stored and deleted. The controls know nothing else of where the
// rows come from.

#include <QString>

namespace orv {

class RecordCursor {
public:
    virtual bool active() const = 0;
    virtual bool editing() const = 0;
    virtual int recNo() const = 0; // 0-based; -1 when there is no row
    virtual int recordCount() const = 0;

    virtual void first() = 0;
    virtual void prior() = 0;
    virtual void next() = 0;
    virtual void last() = 0;
    virtual void moveTo(int position) = 0;
    virtual void reopen() = 0; // the rows read again, the cursor on the first

    virtual bool hasField(const QString& name) const = 0;
    virtual QString fieldText(const QString& name) const = 0;
    virtual qint64 fieldInt(const QString& name) const = 0;
    virtual void setField(const QString& name, const QString& value) = 0;
    virtual void setField(const QString& name, qint64 value) = 0;

    virtual void edit() = 0;
    virtual void insert() = 0;
    virtual void post() = 0;
    virtual void cancel() = 0;
    virtual void remove() = 0;

protected:
    ~RecordCursor() = default;
};

} // namespace orv
