#pragma once
// Form controls for screens with text fields: one FormControl per field, bound both ways
// from QML (the field writes `value`, and shows what the control holds), and a FormGroup
// that names its controls and reports every change of any of their values.
//
// A control holds an optional text: a null QString is "no value". `required` makes the
// control invalid while it holds no text or an empty one; a disabled control still holds
// its value (the field shows it and cannot edit it).
#include <QObject>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace tavirol {

class FormControl : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool valid READ isValid NOTIFY valueChanged)
public:
    explicit FormControl(QString name, bool required = false, QObject* parent = nullptr)
        : QObject(parent), name_(std::move(name)), required_(required) {}

    const QString& name() const { return name_; }
    const QString& value() const { return value_; }
    // Sets the value; a change (null and empty count as different) emits valueChanged.
    void setValue(const QString& value) {
        if (value == value_ && value.isNull() == value_.isNull()) return;
        value_ = value;
        emit valueChanged();
    }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) {
        if (enabled == enabled_) return;
        enabled_ = enabled;
        emit enabledChanged();
    }
    bool isRequired() const { return required_; }
    bool isValid() const { return !required_ || !value_.isEmpty(); }

signals:
    void valueChanged();
    void enabledChanged();

private:
    QString name_;
    QString value_;
    bool required_ = false;
    bool enabled_ = true;
};

class FormGroup : public QObject {
    Q_OBJECT
public:
    explicit FormGroup(QObject* parent = nullptr) : QObject(parent) {}

    // Adds a control owned by the group.
    FormControl* add(const QString& name, bool required = false) {
        auto* control = new FormControl(name, required, this);
        controls_.push_back(control);
        connect(control, &FormControl::valueChanged, this, &FormGroup::valueChanged);
        return control;
    }
    FormControl* control(const QString& name) const {
        for (auto* c : controls_)
            if (c->name() == name) return c;
        return nullptr;
    }
    // The named control's value, "" when it holds none (or there is no such control).
    QString fieldValue(const QString& name) const {
        const auto* c = control(name);
        return c && !c->value().isNull() ? c->value() : QStringLiteral("");
    }
    bool isValid() const {
        for (auto* c : controls_)
            if (c->isEnabled() && !c->isValid()) return false;
        return true;
    }

signals:
    // After every change of any control's value.
    void valueChanged();

private:
    std::vector<FormControl*> controls_;
};

}  // namespace tavirol
