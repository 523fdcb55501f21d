#pragma once

#include <QString>

class QApplication;

/// The skin of the program's windows: a skin file holds a Qt style sheet that, while the skin is
/// active, draws every window of the application.
class TSkinData {
public:
    /// Skin files larger than this are refused: a skin is a few kilobytes of text.
    static constexpr qint64 MaxSkinFileSize = 1 << 20;

    const QString& SkinFile() const { return FSkinFile; }
    /// Chooses the skin file; an active skin is drawn again from the new file.
    void SetSkinFile(const QString& file);

    bool Active() const { return FActive; }
    /// Switches the skin on (drawn from the skin file) or off (the platform's own look).
    void SetActive(bool active);

    /// The style sheet now applied: the skin file's rules after the rules that grey disabled
    /// widgets; empty while off or when the skin file cannot be read.
    const QString& StyleSheet() const { return FStyleSheet; }

private:
    void Apply();

    QString FSkinFile;
    bool FActive = false;
    QString FStyleSheet;
};
