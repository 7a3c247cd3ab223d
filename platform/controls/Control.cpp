#include "platform/controls/Control.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QShortcutEvent>

#include "platform/com/error.h"
#include "platform/controls/Form.h"
#include "platform/controls/MessageBox.h"

namespace pqui {

Control::Control(std::string typeName, Control* container, QWidget* widget)
    : typeName_(std::move(typeName)),
      container_(container),
      form_(container ? container->ParentForm() : nullptr),
      widget_(widget) {
  if (form_) form_->Register(this);
}

Control::~Control() {
  if (form_) form_->Unregister(this);
  if (QWidget* w = widget_.data()) {
    // The handlers went with the derived part; nothing may reach them while Qt takes
    // the widget down.
    QObject::disconnect(w, nullptr, nullptr, nullptr);
    delete w;
  }
}

std::int16_t Control::Index() const {
  if (!inArray_) throw pqcom::ComError(343, "Object not an array");
  return index_;
}

bool Control::Visible() const { return visible_; }

void Control::SetVisible(bool visible) {
  visible_ = visible;
  if (QWidget* w = widget()) w->setVisible(visible);
}

bool Control::Enabled() const {
  // The control's own setting, not whether its container lets it take input.
  QWidget* w = widget();
  return w && !w->testAttribute(Qt::WA_ForceDisabled);
}

void Control::SetEnabled(bool enabled) {
  if (QWidget* w = widget()) w->setEnabled(enabled);
}

std::uint32_t Control::BackColor() const {
  throw pqcom::ComError(pqcom::err::kMemberNotFound);
}

void Control::SetBackColor(std::uint32_t) { throw pqcom::ComError(pqcom::err::kMemberNotFound); }

Form* Control::ParentForm() const {
  if (form_) return form_;
  return const_cast<Form*>(dynamic_cast<const Form*>(this));
}

void Control::RunUserEvent(const std::function<void()>& handler) {
  if (!handler) return;
  try {
    handler();
  } catch (const pqcom::ComError& e) {
    SystemMessageBox("Run-time error '" + std::to_string(e.number()) + "':\n\n" + e.text(), 16,
                     QCoreApplication::applicationName().toStdString());
  } catch (const std::exception& e) {
    SystemMessageBox(e.what(), 16, QCoreApplication::applicationName().toStdString());
  }
}

namespace {

// The widget grabs its access key anew with each caption it is given; the shortcut that
// reaches it is the one it holds now.
class AccessKeyOnce : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Shortcut) {
      if (auto* w = qobject_cast<QWidget*>(watched))
        w->setShortcutAutoRepeat(static_cast<QShortcutEvent*>(e)->shortcutId(), false);
    }
    return QObject::eventFilter(watched, e);
  }
};

}  // namespace

void Control::AccessKeyActsOnce(QWidget* button) { button->installEventFilter(new AccessKeyOnce(button)); }

QColor Control::ToQColor(std::uint32_t oleColor) {
  if (oleColor & 0x80000000u) {
    // The few system colours the dialogs use; anything else falls back to the window.
    switch (oleColor & 0xFF) {
      case 0x0F: return QApplication::palette().color(QPalette::Button);
      case 0x05: return QApplication::palette().color(QPalette::Base);
      default: return QApplication::palette().color(QPalette::Window);
    }
  }
  return QColor(static_cast<int>(oleColor & 0xFF), static_cast<int>((oleColor >> 8) & 0xFF),
                static_cast<int>((oleColor >> 16) & 0xFF));
}

std::uint32_t Control::FromQColor(const QColor& color) {
  return static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8) |
         (static_cast<std::uint32_t>(color.blue()) << 16);
}

}  // namespace pqui
