#pragma once
// Data-aware controls: an edit field, a memo and a record navigator that show and change
// the current row of one data set. They meet the data set through a record source, which
// tells every control attached to it when the row or the editing state changes.

#include "widgets/recordcursor.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

namespace orv {

class DataControl;

class RecordSource : public QObject {
public:
    explicit RecordSource(RecordCursor& records, QObject* parent = nullptr);
    RecordCursor& records() const { return m_set; }

    // The commands of the record navigator. Leaving a row that is being edited stores it
    // first; a refused store keeps the row in edit mode and the cursor where it was.
    void first();
    void prior();
    void next();
    void last();
    void insert();
    void remove();
    void edit(); // also the first keystroke into a browsed row
    // The controls' texts go into the row first; false when mayStore refused the row.
    bool post();
    void cancel();
    void refresh(); // reads the rows again and stays at the same place

    // Runs after a new row was started, before the controls show it; when it fails, the
    // new row is dropped.
    std::function<void()> onInserted;
    // Runs before a row is stored, with the controls' texts in it. Returning false refuses
    // the store, the user having been told why: the row stays in edit mode.
    std::function<bool()> mayStore;

    // The data set was opened, closed or moved by its owner: the controls show it again.
    void dataChanged();

    // A row is there to show or change.
    bool hasRow() const;

    // For the controls.
    void attach(DataControl* control);
    void detach(DataControl* control);

private:
    void moveWith(void (RecordCursor::*move)());
    bool leaveRow(); // false when the row being edited could not be stored
    void showRows();
    void showStates();
    RecordCursor& m_set;
    std::vector<DataControl*> m_controls;
};

// What a record source asks of a control.
class DataControl {
public:
    virtual ~DataControl();
    virtual void showRow() = 0;   // the current row's value, and what may be done now
    virtual void showState() = 0; // only what may be done now (the editing state changed)
    virtual void storeRow() {}    // typed changes into the row being edited

protected:
    explicit DataControl(RecordSource* source);
    RecordSource* source() const { return m_source; }
    // The current row's value of a field; empty when there is no row or no such field.
    QString rowText(const QString& field) const;

private:
    QPointer<RecordSource> m_source;
};

// A control that shows one field of the row as text and stores what the user typed.
class FieldControl : public DataControl {
public:
    const QString& field() const { return m_field; }
    void showRow() override;
    void storeRow() override;

protected:
    FieldControl(RecordSource* source, const QString& field);
    virtual QString typedText() const = 0;
    virtual void showText(const QString& text) = 0;
    // A keystroke: the text is the user's now, and a browsed row goes into edit mode.
    void typed();
    bool modified() const { return m_modified; }

private:
    QString m_field;
    bool m_modified = false;
};

// One field in a line.
class BoundLineEdit : public QLineEdit, public FieldControl {
public:
    BoundLineEdit(RecordSource* source, const QString& field, QWidget* parent = nullptr);
    // The field holds whole numbers: typed text that is none is refused when stored.
    void setIntegerField(bool integer) { m_integer = integer; }
    // Shows the field without letting it be typed into.
    void setFieldReadOnly(bool readOnly);

    void showState() override;
    void storeRow() override;

private:
    QString typedText() const override { return text(); }
    void showText(const QString& text) override { setText(text); }
    bool m_integer = false;
    bool m_fieldReadOnly = false;
};

// One field of several lines.
class BoundTextEdit : public QPlainTextEdit, public FieldControl {
public:
    BoundTextEdit(RecordSource* source, const QString& field, QWidget* parent = nullptr);
    void showState() override;

private:
    QString typedText() const override { return toPlainText(); }
    void showText(const QString& text) override;
    bool m_showing = false;
};

// The ten commands in a row of buttons; delete asks first.
class RecordNavigator : public QWidget, public DataControl {
public:
    enum Command { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };
    static constexpr int CommandCount = 10;

    explicit RecordNavigator(RecordSource* source, QWidget* parent = nullptr);
    QPushButton* button(Command command) const { return m_buttons[size_t(command)]; }
    void run(Command command); // as its button was clicked

    void showRow() override { showState(); }
    void showState() override;

private:
    std::array<QPushButton*, CommandCount> m_buttons{};
};

// The question before a row is deleted.
QString deleteRecordQuestion();

} // namespace orv
