#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QSettings>

#include "platform/ui/QtHostUi.h"

class QComboBox;
class QPushButton;
class QRadioButton;
class TSkinData;

/// The settings that remember the skin (values "path" and "isskin"), in the user's
/// configuration.
std::unique_ptr<QSettings> OpenSkinSettings();

/// The folder "skins" beside the program.
QString SkinsFolder(const QString& exeDir);

/// Start-up: the skin goes off; a stored skin whose file still exists is applied with its on
/// switch. Missing or unreadable values leave the skin off. The settings are created when
/// missing.
void LoadSkinSettings(QSettings& settings, TSkinData& skin);

/// The skin dialog ("皮肤设置"): lists the skin files, previews a choice and stores it.
class TSknSetupFrm : public QDialog {
    Q_OBJECT
public:
    TSknSetupFrm(TSkinData& skin, QWidget* parent = nullptr);

    /// The program's folder; the skins lie in its "skins" folder.
    QString ExeDir;
    /// Opens the settings that "确定" writes.
    std::function<std::unique_ptr<QSettings>()> OpenSettings = OpenSkinSettings;

    /// Where its messages go (by default boxes over the dialog).
    void SetHostUi(HostUi* ui) { FHost = ui ? ui : &FUi; }

    /// Lists the "*.skn" files of the skins folder, sorted regardless of case, and shows the skin
    /// in use: its file (when the folder holds it) and its switch; otherwise the first is chosen.
    void FormShow();
    /// Previews the chosen skin at once (a name the skins folder does not hold is not previewed).
    void ComboBox1Change();
    /// "确定": stores the chosen skin and its switch, applies them and closes with OK. A name the
    /// skins folder does not hold is refused with a message; nothing changes and the dialog stays.
    void Button1Click();
    /// "取消": closes; a previewed skin stays.
    void Button2Click();

    QComboBox* ComboBox1 = nullptr;
    QRadioButton* RadioNoSkin = nullptr;
    QRadioButton* RadioSkin = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// The chosen name as a file of the skins folder; empty when the folder holds no such file.
    QString ChosenSkinFile() const;

    TSkinData& FSkin;
    QtHostUi FUi{this};
    HostUi* FHost = &FUi;
};
