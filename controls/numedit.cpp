#include "controls/numedit.h"

#include "messages/messagedialogs.h"
#include "platform/germanlocale.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace numedit {

namespace {

void DefaultBeep()
{
    QApplication::beep();
}

void DefaultError(QWidget *control, const QString &message)
{
    QPointer<QWidget> guard(control);
    QTimer::singleShot(0, control, [guard, message] {
        if (guard)
            guard->window()->activateWindow();
        ErrorDialog(message);
    });
}

TBeepProc BeepProc = DefaultBeep;
TErrorProc ErrorProc = DefaultError;

}  // namespace

TBeepProc SetBeepProc(TBeepProc proc)
{
    const TBeepProc old = BeepProc;
    BeepProc = proc ? proc : DefaultBeep;
    return old;
}

TErrorProc SetErrorProc(TErrorProc proc)
{
    const TErrorProc old = ErrorProc;
    ErrorProc = proc ? proc : DefaultError;
    return old;
}

void Beep()
{
    BeepProc();
}

void ShowError(QWidget *control, const QString &message)
{
    ErrorProc(control, message);
}

}  // namespace numedit

namespace {

const QString RangeCheckMessage = QStringLiteral("Fehler bei Bereichsprüfung");

QString PrefixedLowWord(int64_t value, TNumMode mode)
{
    const QString digits = mode == nmHex     ? IntToHexStr(value, 0, 0)
                           : mode == nmOctal ? IntToOctStr(value, 0, 0)
                                             : IntToBinStr(value, 0, 0);
    return numtext::NumModePrefix(mode) + digits;
}

QString FloatText(long double value, TNumFloatFormat format, uint16_t digits, uint16_t decimal)
{
    switch (format) {
    case ffNormalized: return FloatToEngStr(digits, QChar(), value);
    case ffPrefix: return FloatToPrefixStr(digits, QStringLiteral(" "), QChar(), value);
    default: return FloatToStrF(value, format, digits, decimal);
    }
}

QString ConvertErrorText(const QString &text)
{
    return QStringLiteral("'%1' ist kein gültiger Gleitkommawert").arg(text);
}

bool IsLoneSignOrSpace(const QString &text)
{
    return text.size() == 1 && (text[0] == u' ' || text[0] == u'+' || text[0] == u'-');
}

// Equal bounds switch clamping and the range test off.
template <class T>
T Clamped(T value, T min, T max)
{
    if (min != max) {
        if (value < min)
            value = min;
        if (value > max)
            value = max;
    }
    return value;
}

template <class T>
bool InRange(T value, T min, T max)
{
    return min == max || (min <= value && value <= max);
}

// Swallows the mouse click that is taking the focus away from an edit that refuses to let
// it go; otherwise the click (on an OK button, say) would act on the refused value.
class TClickSwallower : public QObject {
public:
    explicit TClickSwallower(QWidget *keeper) : QObject(qApp), FKeeper(keeper) { qApp->installEventFilter(this); }

protected:
    // Only widgets: the window below must still see the release to end its mouse grab.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType() || watched == FKeeper)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (!FTarget)
                FTarget = watched;
            return watched == FTarget;
        case QEvent::MouseButtonRelease: {
            // Any release ends it, so that a click lost elsewhere does not cost a later one.
            const bool own = watched == FTarget;
            qApp->removeEventFilter(this);
            deleteLater();
            return own;
        }
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> FKeeper;
    QObject *FTarget = nullptr;  // compared only, never used
};

void KeepFocus(QLineEdit *edit)
{
    edit->setFocus();
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        new TClickSwallower(edit);
}

// The exit of a range edit is refused: the focus goes back before the box appears.
void RefuseExit(QLineEdit *edit, const QString &message)
{
    numedit::Beep();
    KeepFocus(edit);
    numedit::ShowError(edit, message);
}

}  // namespace

EUserRangeError::EUserRangeError(int64_t Min, int64_t Max, TNumMode NumMode)
    : EIntError(RangeCheckMessage + QStringLiteral(" (")
                + (NumMode == nmHex || NumMode == nmOctal || NumMode == nmBin
                       ? PrefixedLowWord(Min, NumMode) + QStringLiteral(" .. ")
                             + PrefixedLowWord(Max, NumMode)
                       : QString::number(Min) + QStringLiteral(" .. ") + QString::number(Max))
                + u')')
{
}

EUserFloatRangeError::EUserFloatRangeError(long double Min, long double Max,
                                           TNumFloatFormat FloatFormat, uint16_t Digits,
                                           uint16_t Decimal)
    : EIntError(RangeCheckMessage + QStringLiteral(" (") + FloatText(Min, FloatFormat, Digits, Decimal)
                + QStringLiteral(" .. ") + FloatText(Max, FloatFormat, Digits, Decimal) + u')')
{
}

// ---- TCustomNumEdit ---------------------------------------------------------------------

TCustomNumEdit::TCustomNumEdit(QWidget *parent) : QLineEdit(parent)
{
    // A paste or drop with the mouse changes the text without a key release to read it.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!FInKeyPress)
            ReadInput();
    });
}

void TCustomNumEdit::cut()
{
    if (!isReadOnly())
        QLineEdit::cut();
}

void TCustomNumEdit::paste()
{
    if (!isReadOnly())
        QLineEdit::paste();
}

bool TCustomNumEdit::IsValidChar(QChar)
{
    return true;
}

void TCustomNumEdit::IncrementValue(int)
{
}

bool TCustomNumEdit::event(QEvent *e)
{
    // Tab never reaches keyPressEvent; the owner may still want to handle it.
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
            int key = ke->key();
            emit KeyDown(key, ke->modifiers());
            if (key == 0)
                return true;
        }
    }
    return QLineEdit::event(e);
}

void TCustomNumEdit::keyPressEvent(QKeyEvent *e)
{
    int key = e->key();
    emit KeyDown(key, e->modifiers());
    if (key == 0) {
        e->accept();
        return;
    }
    const QString text = e->text();
    // QLineEdit inserts a key's text unless Ctrl alone (or with Shift) is held: characters
    // typed with Alt, Meta or AltGr (Ctrl+Alt) must pass the filter as well.
    const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool command = mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
    if (!text.isEmpty() && !command) {
        for (const QChar ch : text) {
            // Control characters are keys, not text: Delete carries DEL on X11.
            if (ch.unicode() > 32 && ch.category() != QChar::Other_Control && !IsValidChar(ch)) {
                numedit::Beep();
                e->accept();
                return;
            }
        }
        if (text.size() == 1) {
            QChar ch = text[0];
            emit KeyPress(ch);
            if (ch.isNull()) {
                e->accept();
                return;
            }
            if (ch != text[0]) {
                if (!isReadOnly() && ch.unicode() >= 32)
                    insert(QString(ch));
                e->accept();
                return;
            }
        }
    }
    FInKeyPress = true;
    QLineEdit::keyPressEvent(e);
    FInKeyPress = false;
}

void TCustomNumEdit::keyReleaseEvent(QKeyEvent *e)
{
    int key = e->key();
    emit KeyUp(key, e->modifiers());
    QLineEdit::keyReleaseEvent(e);
    ReadInput();
}

void TCustomNumEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // QLineEdit selects everything itself when tabbed into; AutoSelect decides here.
    if (FAutoSelect && e->reason() != Qt::MouseFocusReason)
        selectAll();
    else if (!FAutoSelect
             && (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason
                 || e->reason() == Qt::ShortcutFocusReason))
        deselect();
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
        emit Enter();
}

void TCustomNumEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Another window or a popup taking the focus is no exit from the edit.
    if (FInExit || e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return;
    FInExit = true;
    const bool left = DoExit();
    FInExit = false;
    if (left)
        emit Exit();
}

// ---- TNumberEdit ------------------------------------------------------------------------

TNumberEdit::TNumberEdit(QWidget *parent) : TCustomNumEdit(parent)
{
    setText(QStringLiteral("0"));
}

QValidator::State TNumberEdit::ReadText(int64_t &value) const
{
    QString s = text().trimmed();
    QValidator::State state = QValidator::Acceptable;
    // A lone sign or prefix is a number still being typed, not a wrong one.
    if (s == u"+" || s == u"-" || s == u"$" || s == u"%" || s == u"!") {
        s.clear();
        state = QValidator::Intermediate;
    }
    TNumMode mode = FInpNumMd;
    if (FPrefix)
        mode = s.startsWith(u'$') ? nmHex : s.startsWith(u'%') ? nmOctal : s.startsWith(u'!') ? nmBin : nmDecimal;
    uint64_t result = 0;  // bytes shift out at the top without complaint
    while (!s.isEmpty()) {
        const int p = int(s.indexOf(u'_'));
        const QString token = p < 0 ? s : s.left(p);
        s = p < 0 ? QString() : s.mid(p + 1);
        int64_t v = 0;
        try {
            switch (mode) {
            case nmHex: v = HexStrToInt(token); break;
            case nmOctal: v = OctStrToInt(token); break;
            case nmBin: v = BinStrToInt(token); break;
            default: v = DecStrToInt32(RemoveSpaces(token)); break;
            }
        } catch (const EConvertError &) {
            state = QValidator::Invalid;
            v = 0;
        }
        result = result * 256 + uint64_t(v);
    }
    value = int64_t(result);
    return state;
}

int64_t TNumberEdit::Value()
{
    int64_t v = 0;
    FConvertError = ReadText(v) == QValidator::Invalid;
    if (FConvertError)
        numedit::Beep();
    return v;
}

int TNumberEdit::DigitCount() const
{
    if (FNumMode == nmDecimal || FDigits != 0)
        return FDigits;
    const int bits = std::min<int>(FBits, 64);
    switch (FNumMode) {
    case nmHex: return (bits + 3) / 4;
    case nmOctal: return (bits + 2) / 3;
    case nmBin: return bits;
    default: {
        const uint64_t largest = bits >= 64 ? UINT64_MAX : (uint64_t(1) << bits) - 1;
        return int(QString::number(largest).size());
    }
    }
}

QString TNumberEdit::NumberText(int64_t value, int digits) const
{
    const auto d = uint16_t(digits);
    QString s;
    switch (FNumMode) {
    case nmDecimal: s = IntToDecStr(value, d, FGroupDigits, false); break;
    case nmZeroDec: s = IntToDecStr(value, d, FGroupDigits, true); break;
    case nmHex: s = IntToHexStr(value, d, FGroupDigits); break;
    case nmOctal: s = IntToOctStr(value, d, FGroupDigits); break;
    case nmBin: s = IntToBinStr(value, d, FGroupDigits); break;
    }
    return FPrefix ? numtext::NumModePrefix(FNumMode) + s : s;
}

void TNumberEdit::SetValue(int64_t Value)
{
    const bool changed = Value != FValue;
    FValue = Value;
    QString s;
    if (!FBytes) {
        s = NumberText(Value, DigitCount());
    } else {
        // Bytes of the two's complement, so that negative values show their bit pattern.
        const int count = (std::min<int>(FBits, 64) - 1) / 8 + 1;
        uint64_t rest = uint64_t(Value);
        QStringList parts;
        for (int i = 0; i < count; ++i) {
            parts.prepend(NumberText(int64_t(rest & 0xFF), numtext::DigitsPerByte(FNumMode)));
            rest >>= 8;
        }
        s = parts.join(u'_');
    }
    setText(s);
    setCursorPosition(int(s.size()));
    if (changed)
        setModified(true);
}

void TNumberEdit::SetNumMode(TNumMode value)
{
    FInpNumMd = value;
    if (value == FNumMode)
        return;
    FNumMode = value;
    SetValue(FValue);
}

void TNumberEdit::SetBits(uint16_t value)
{
    if (value == 0)
        value = 32;
    if (value == FBits)
        return;
    FBits = value;
    SetValue(FValue);
}

void TNumberEdit::SetDigits(uint16_t value)
{
    if (value == FDigits)
        return;
    FDigits = value;
    SetValue(FValue);
}

void TNumberEdit::SetPrefix(bool value)
{
    if (value == FPrefix)
        return;
    FPrefix = value;
    SetValue(FValue);
}

void TNumberEdit::SetBytes(bool value)
{
    if (value == FBytes)
        return;
    FBytes = value;
    SetValue(FValue);
}

void TNumberEdit::SetGroupDigits(uint16_t value)
{
    if (value == FGroupDigits)
        return;
    FGroupDigits = value;
    SetValue(FValue);
}

bool TNumberEdit::IsValidChar(QChar Key)
{
    const QString trimmed = text().trimmed();
    // A key that replaces the whole text decides the notation itself.
    const QChar deciding =
        !trimmed.isEmpty() && selectedText().size() != text().size() ? trimmed[0] : Key;
    if (FPrefix)
        FInpNumMd = deciding == u'$' ? nmHex : deciding == u'%' ? nmOctal : deciding == u'!' ? nmBin : nmDecimal;
    const char16_t c = Key.unicode();
    switch (FInpNumMd) {
    case nmHex:
        return c == u'$' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
    case nmOctal: return c == u'%' || (c >= u'0' && c <= u'7');
    case nmBin: return c == u'!' || c == u'0' || c == u'1';
    default: return c == u'+' || c == u'-' || (c >= u'0' && c <= u'9');
    }
}

void TNumberEdit::IncrementValue(int Delta)
{
    SetValue(int64_t(uint64_t(FValue) + uint64_t(int64_t(Delta))));
}

void TNumberEdit::ReadInput()
{
    FValue = Value();
}

bool TNumberEdit::DoExit()
{
    SetValue(Value());
    return true;
}

// ---- TRangeEdit -------------------------------------------------------------------------

TRangeEdit::TRangeEdit(QWidget *parent) : TNumberEdit(parent)
{
}

void TRangeEdit::SetValue(int64_t Value)
{
    TNumberEdit::SetValue(Clamped(Value, FMinValue, FMaxValue));
}

void TRangeEdit::SetMinValue(int64_t value)
{
    FMinValue = value;
    SetValue(FValue);
}

void TRangeEdit::SetMaxValue(int64_t value)
{
    FMaxValue = value;
    SetValue(FValue);
}

bool TRangeEdit::RangeTest()
{
    FRangeError = !InRange(FValue, FMinValue, FMaxValue);
    return !FRangeError;
}

bool TRangeEdit::DoExit()
{
    FValue = Value();
    if (FRangeCheck && !RangeTest()) {
        RefuseExit(this, EUserRangeError(FMinValue, FMaxValue, NumMode()).Message());
        return false;
    }
    SetValue(FValue);
    return TNumberEdit::DoExit();
}

// ---- TFloatEdit -------------------------------------------------------------------------

TFloatEdit::TFloatEdit(QWidget *parent) : TCustomNumEdit(parent)
{
    SetValue(0);
    setModified(false);
}

bool TFloatEdit::TryReadText(const QString &text, long double &value) const
{
    QString s = text;
    // The edit's own grouping must read back.
    if (!FThSeparator.isNull() && FThSeparator != loc::DecimalSeparator)
        s.remove(FThSeparator);
    if (FFloatFormat == ffNumber || FFloatFormat == ffCurrency) {
        s.remove(loc::ThousandSeparator);
        s.remove(u'€');
    }
    if (FFloatFormat == ffPrefix)
        return TryPrefixStrToFloat(s, value);
    return TryTextToFloat(RemoveSpaces(s), value);
}

QValidator::State TFloatEdit::ReadText(long double &value) const
{
    value = FValue;
    const QString t = text();
    if (t.isEmpty() || IsLoneSignOrSpace(t))
        return QValidator::Acceptable;
    long double read;
    if (TryReadText(t, read)) {
        value = read;
        return QValidator::Acceptable;
    }
    return TryReadText(t + u'0', read) ? QValidator::Intermediate : QValidator::Invalid;
}

long double TFloatEdit::GetValueFromInput()
{
    long double result;
    if (ReadText(result) != QValidator::Acceptable)
        throw EConvertError(ConvertErrorText(text()));
    return result;
}

long double TFloatEdit::Value()
{
    long double result;
    // The kind's own reading once the text reads: the angle edit rewrites an unfocused text.
    return ReadText(result) == QValidator::Acceptable ? GetValueFromInput() : result;
}

QString TFloatEdit::ValueText(long double value) const
{
    return InsertThousandSeparators(FloatText(value, FFloatFormat, FDigits, FDecimal), FThSeparator);
}

void TFloatEdit::SetValue(long double Value)
{
    const bool changed = Value != FValue;
    FValue = Value;
    setText(ValueText(Value));
    if (changed)
        setModified(true);
}

void TFloatEdit::SetFloatFormat(TNumFloatFormat value)
{
    if (value == FFloatFormat)
        return;
    FFloatFormat = value;
    Rewrite();
}

void TFloatEdit::SetDigits(uint16_t value)
{
    if (value == FDigits)
        return;
    FDigits = value;
    Rewrite();
}

void TFloatEdit::SetDecimal(uint16_t value)
{
    if (value == FDecimal)
        return;
    FDecimal = value;
    Rewrite();
}

void TFloatEdit::SetThSeparator(QChar value)
{
    if (value == FThSeparator)
        return;
    FThSeparator = value;
    Rewrite();
}

bool TFloatEdit::IsValidChar(QChar Key)
{
    const char16_t c = Key.unicode();
    if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'E' || c == u'e'
        || Key == loc::DecimalSeparator)
        return true;
    // The prefix notation cannot be typed without its letters.
    return FFloatFormat == ffPrefix && numtext::PrefixIndex(Key) != 0;
}

void TFloatEdit::IncrementValue(int Delta)
{
    SetValue(FValue + Delta * FStepMultiplier);
}

void TFloatEdit::ReadInput()
{
    long double value;
    switch (ReadText(value)) {
    case QValidator::Acceptable:
        FValue = GetValueFromInput();
        FLastBadText.clear();
        break;
    case QValidator::Intermediate:
        break;
    case QValidator::Invalid:
        // A text already complained about (the caret keys while correcting it) does not open
        // the box again.
        if (text() != FLastBadText) {
            FLastBadText = text();
            numedit::ShowError(this, ConvertErrorText(text()));
        }
        break;
    }
}

bool TFloatEdit::ReadOnExit(long double &value)
{
    try {
        value = GetValueFromInput();
        return true;
    } catch (const EConvertError &e) {
        FLastBadText = text();
        KeepFocus(this);
        numedit::ShowError(this, e.Message());
        return false;
    }
}

bool TFloatEdit::DoExit()
{
    long double v;
    if (!ReadOnExit(v))
        return false;
    FLastBadText.clear();
    SetValue(v);
    return true;
}

// ---- TFloatRangeEdit --------------------------------------------------------------------

TFloatRangeEdit::TFloatRangeEdit(QWidget *parent) : TFloatEdit(parent)
{
}

void TFloatRangeEdit::SetValue(long double Value)
{
    TFloatEdit::SetValue(Clamped(Value, FMinValue, FMaxValue));
}

void TFloatRangeEdit::SetMinValue(long double value)
{
    FMinValue = value;
    SetValue(FValue);
}

void TFloatRangeEdit::SetMaxValue(long double value)
{
    FMaxValue = value;
    SetValue(FValue);
}

bool TFloatRangeEdit::RangeTest()
{
    FRangeError = !InRange(FValue, FMinValue, FMaxValue);
    return !FRangeError;
}

bool TFloatRangeEdit::DoExit()
{
    long double v;
    if (!ReadOnExit(v))
        return false;
    FValue = v;
    if (FRangeCheck && !RangeTest()) {
        RefuseExit(this, EUserFloatRangeError(FMinValue, FMaxValue, FloatFormat(), Digits(), Decimal())
                             .Message());
        return false;
    }
    SetValue(v);
    return TFloatEdit::DoExit();
}

// ---- TDegreeEdit ------------------------------------------------------------------------

TDegreeEdit::TDegreeEdit(QWidget *parent) : TFloatEdit(parent)
{
    Rewrite();
    setModified(false);
}

bool TDegreeEdit::TryReadText(const QString &text, long double &value) const
{
    QString s = text.trimmed();
    // The filter lets the seconds mark be typed. It is read where it closes seconds that follow
    // degrees and minutes; anywhere else (5" or 50°30") it stays in and the text is refused,
    // for dropping it would drop the seconds with it.
    if (s.endsWith(u'"')) {
        const QString body = s.chopped(1);
        const auto firstOf = [](const QString &t, std::initializer_list<QChar> marks) -> qsizetype {
            for (const QChar mark : marks)
                if (const qsizetype i = t.indexOf(mark); i >= 0)
                    return i;
            return -1;
        };
        const qsizetype degree = firstOf(body, {u':', u'/', u'\u00B0'});
        const QString rest = degree >= 0 ? body.mid(degree + 1) : QString();
        const qsizetype minute = firstOf(rest, {u':', u'/', u'\''});
        if (degree >= 0 && minute >= 0 && minute + 1 < rest.size())
            s = body;
    }
    return TryStrToAngle(s, value);
}

QString TDegreeEdit::ValueText(long double value) const
{
    return AngleToStr(FFormat, Digits(), Decimal(), QChar(), value);
}

long double TDegreeEdit::GetValueFromInput()
{
    if (IsLoneSignOrSpace(text()))
        return FValue;
    const long double result = TFloatEdit::GetValueFromInput();
    if (!hasFocus())
        setText(ValueText(result));
    return result;
}

void TDegreeEdit::SetFormat(TAngleFormat value)
{
    if (value == FFormat)
        return;
    FFormat = value;
    Rewrite();
}

bool TDegreeEdit::IsValidChar(QChar Key)
{
    const char16_t c = Key.unicode();
    return (c >= u'0' && c <= u'9') || c == u'"' || c == u'\'' || c == u'+' || c == u'-' || c == u'/'
           || c == u':' || c == u'\u00B0' || Key == loc::DecimalSeparator;
}
