#pragma once

// Single-line edits for numbers. Each keeps a value beside its text: typing is filtered key
// by key, the text is read into the value after every key release (and after a paste with
// the mouse), and leaving the edit reads the text and writes it back in the edit's own
// format. Range edits clamp, and with RangeCheck on they keep the focus while the text is
// out of range.
//
// OnChange of the platform edit is QLineEdit::textChanged (program and user changes alike).
// Alignment is QLineEdit::setAlignment. Errors that the user must see (conversion errors of
// the float and angle edits, range errors) are shown in an error box titled "Fehler" through
// numedit::ShowError; no exception leaves an event handler.

#include "core/numtext.h"

#include <QLineEdit>
#include <QValidator>

#include <cstdint>

namespace numedit {

// The error beep and the error box, replaceable (e.g. by tests that record them instead).
using TBeepProc = void (*)();
using TErrorProc = void (*)(QWidget *control, const QString &message);
// Installs a replacement and returns the one before; nullptr restores the default.
TBeepProc SetBeepProc(TBeepProc proc);
TErrorProc SetErrorProc(TErrorProc proc);
void Beep();
// The default opens a modal box titled "Fehler" once the current event has been handled, so
// that no dialog runs inside a focus change.
void ShowError(QWidget *control, const QString &message);

}  // namespace numedit

// "Fehler bei Bereichsprüfung (1 .. 31)"; hexadecimal, octal and binary bounds are written
// with their prefix from the low 32 bits.
class EUserRangeError : public EIntError {
public:
    EUserRangeError(int64_t Min, int64_t Max, TNumMode NumMode);
};

// "Fehler bei Bereichsprüfung (8,0 .. 21,0)", bounds in the edit's float format.
class EUserFloatRangeError : public EIntError {
public:
    EUserFloatRangeError(long double Min, long double Max, TNumFloatFormat FloatFormat,
                         uint16_t Digits, uint16_t Decimal);
};

class TCustomNumEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TCustomNumEdit(QWidget *parent = nullptr);

    // Select all text when the focus arrives other than by a mouse click (initially on).
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool value) { FAutoSelect = value; }

    // The key filter; characters up to the space always pass. The base accepts everything.
    virtual bool IsValidChar(QChar Key);
    // One step of an up/down control; the base does nothing.
    virtual void IncrementValue(int Delta);

public slots:
    // QLineEdit's own slots ignore read-only; these do not.
    void cut();
    void paste();

signals:
    // The focus arrived (not on a mere window activation).
    void Enter();
    // The focus left and the exit handling let it go.
    void Exit();
    // Before the edit handles a key, Tab and Enter included; set Key to 0 to swallow it.
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift);
    // A character that passed the filter (Enter is '\r'); set Key to 0 to swallow it, or to
    // another character to insert that one instead.
    void KeyPress(QChar &Key);
    void KeyUp(int &Key, Qt::KeyboardModifiers Shift);

protected:
    // Reads the text into the stored value after a key release or a paste.
    virtual void ReadInput() {}
    // The exit handling; false means the focus was taken back.
    virtual bool DoExit() { return true; }

    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    bool FAutoSelect = true;
    bool FInKeyPress = false;
    bool FInExit = false;
};

class TNumberEdit : public TCustomNumEdit {
    Q_OBJECT

public:
    explicit TNumberEdit(QWidget *parent = nullptr);

    // Reads the current text (without storing it): tokens separated by "_" are bytes, highest
    // first. A token that does not convert beeps and counts as 0; CheckError then is true.
    int64_t Value();
    // The same reading without beep or flag: Acceptable (an empty text is 0), Intermediate for
    // a lone sign or prefix still being typed (0), Invalid when a token does not convert (the
    // token counts as 0 in value).
    QValidator::State ReadText(int64_t &value) const;
    // Stores the value and rewrites the text; marks the edit modified when it changed.
    virtual void SetValue(int64_t Value);
    // The value as last stored (after the last key release, exit, step or SetValue).
    int64_t StoredValue() const { return FValue; }
    bool CheckError() const { return FConvertError; }

    TNumMode NumMode() const { return FNumMode; }
    void SetNumMode(TNumMode value);
    // Width for automatic digit counts and the byte display; 0 sets 32. Counts stop at 64.
    uint16_t Bits() const { return FBits; }
    void SetBits(uint16_t value);
    // nmDecimal: field width (space padded, 0 = none); other notations: minimum digits
    // (0 = as many as Bits need).
    uint16_t Digits() const { return FDigits; }
    void SetDigits(uint16_t value);
    // Write "$", "%" or "!" and let a typed prefix choose the input notation.
    bool Prefix() const { return FPrefix; }
    void SetPrefix(bool value);
    // Byte by byte, highest first, joined by "_" ($00_$12_$34_$56).
    bool Bytes() const { return FBytes; }
    void SetBytes(bool value);
    uint16_t GroupDigits() const { return FGroupDigits; }
    void SetGroupDigits(uint16_t value);

    bool IsValidChar(QChar Key) override;
    void IncrementValue(int Delta) override;

protected:
    void ReadInput() override;
    bool DoExit() override;

    int64_t FValue = 0;

private:
    int DigitCount() const;
    QString NumberText(int64_t value, int digits) const;

    TNumMode FNumMode = nmDecimal;
    TNumMode FInpNumMd = nmDecimal;
    uint16_t FBits = 32;
    uint16_t FDigits = 0;
    bool FPrefix = true;
    bool FBytes = false;
    uint16_t FGroupDigits = 0;
    bool FConvertError = false;
};

class TRangeEdit : public TNumberEdit {
    Q_OBJECT

public:
    explicit TRangeEdit(QWidget *parent = nullptr);

    // Clamps into MinValue ... MaxValue unless the bounds are equal.
    void SetValue(int64_t Value) override;
    int64_t MinValue() const { return FMinValue; }
    void SetMinValue(int64_t value);
    int64_t MaxValue() const { return FMaxValue; }
    void SetMaxValue(int64_t value);
    // On: leaving with an out-of-range text beeps, keeps the focus and shows the range
    // error. Off: the text is replaced by the nearer bound.
    bool RangeCheck() const { return FRangeCheck; }
    void SetRangeCheck(bool value) { FRangeCheck = value; }
    // Result of the last range test.
    bool RangeError() const { return FRangeError; }

protected:
    bool DoExit() override;

private:
    bool RangeTest();

    int64_t FMinValue = 0;
    int64_t FMaxValue = 100;
    bool FRangeCheck = true;
    bool FRangeError = false;
};

class TFloatEdit : public TCustomNumEdit {
    Q_OBJECT

public:
    explicit TFloatEdit(QWidget *parent = nullptr);

    // Reads the text; throws EConvertError "'…' ist kein gültiger Gleitkommawert". An empty
    // text or a lone space or sign gives the stored value.
    virtual long double GetValueFromInput();
    // The text's value, or the stored value when the text does not convert; never throws.
    long double Value();
    // The reading of the key path, never throwing: Acceptable with the text's value (an empty
    // text or a lone space or sign gives the stored value), Intermediate for a number still
    // being typed ("2E", "-,": one more digit makes it one), Invalid otherwise. value is the
    // stored value unless Acceptable.
    QValidator::State ReadText(long double &value) const;
    virtual void SetValue(long double Value);
    long double StoredValue() const { return FValue; }

    TNumFloatFormat FloatFormat() const { return FFloatFormat; }
    void SetFloatFormat(TNumFloatFormat value);
    // Significant digits (10) and decimals (2).
    uint16_t Digits() const { return FDigits; }
    void SetDigits(uint16_t value);
    uint16_t Decimal() const { return FDecimal; }
    void SetDecimal(uint16_t value);
    // Groups the digits of the text; 0 = none.
    QChar ThSeparator() const { return FThSeparator; }
    void SetThSeparator(QChar value);
    // Value change per up/down step.
    long double StepMultiplier() const { return FStepMultiplier; }
    void SetStepMultiplier(long double value) { FStepMultiplier = value; }

    bool IsValidChar(QChar Key) override;
    void IncrementValue(int Delta) override;

protected:
    // The conversion of a non-trivial text.
    virtual bool TryReadText(const QString &text, long double &value) const;
    virtual QString ValueText(long double value) const;
    void ReadInput() override;
    bool DoExit() override;
    // Shows a conversion error on leaving and takes the focus back; false when it did.
    bool ReadOnExit(long double &value);
    void Rewrite() { SetValue(FValue); }

    long double FValue = 0;

private:
    TNumFloatFormat FFloatFormat = ffFixed;
    uint16_t FDigits = 10;
    uint16_t FDecimal = 2;
    QChar FThSeparator;
    long double FStepMultiplier = 1;
    QString FLastBadText;
};

class TFloatRangeEdit : public TFloatEdit {
    Q_OBJECT

public:
    explicit TFloatRangeEdit(QWidget *parent = nullptr);

    void SetValue(long double Value) override;
    long double MinValue() const { return FMinValue; }
    void SetMinValue(long double value);
    long double MaxValue() const { return FMaxValue; }
    void SetMaxValue(long double value);
    bool RangeCheck() const { return FRangeCheck; }
    void SetRangeCheck(bool value) { FRangeCheck = value; }
    bool RangeError() const { return FRangeError; }

protected:
    bool DoExit() override;

private:
    bool RangeTest();

    long double FMinValue = 0;
    long double FMaxValue = 100;
    bool FRangeCheck = true;
    bool FRangeError = false;
};

// An angle in degrees, written with AngleToStr(Format, Digits, Decimal).
class TDegreeEdit : public TFloatEdit {
    Q_OBJECT

public:
    explicit TDegreeEdit(QWidget *parent = nullptr);

    // Also rewrites the text in the edit's format when the edit does not have the focus.
    long double GetValueFromInput() override;
    TAngleFormat Format() const { return FFormat; }
    void SetFormat(TAngleFormat value);

    bool IsValidChar(QChar Key) override;

protected:
    bool TryReadText(const QString &text, long double &value) const override;
    QString ValueText(long double value) const override;

private:
    TAngleFormat FFormat = afDecDegree;
};
