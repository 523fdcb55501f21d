#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QDialog>
#include <QString>

#include "platform/Random.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TFireFrm;
struct TGridRect;

/// What the jumping-flames window needs of the editor that hosts it: VexoStudio's grid editor
/// and VexoForge's main window.
class IFireHost {
public:
    virtual ~IFireHost() = default;
    /// The area of a run: the block while one is defined, else the whole grid; empty without one.
    virtual TGridRect FireArea() const = 0;
    /// "确定": generates with the window's options (`TFireFrm::Generate`) and appends the beats;
    /// false keeps the window open.
    virtual bool FireRun(TFireFrm& window) = 0;
};

/// How a host keeps the jumping-flames window and which custom groups it generates.
struct TFireFrmOptions {
    /// Kept for the program's life and shown modeless: "确定" and "取消" only hide it. Otherwise
    /// a modal dialog that "确定" closes with OK and "取消" with Cancel.
    bool Kept = false;
    /// The custom choice of "列数".
    QString CustomText = QStringLiteral("自定义");
    /// Custom groups whose lit lines jump each on their own (else a group's lines jump together).
    bool IndependentGroups = false;
};

/// "跳动火焰设置": jumping flames in the lines of the host's area, appended as new beats. It
/// reaches its editor only through `IFireHost`. VexoStudio shows it as a modal dialog whose
/// custom groups ("自定义") jump together and appends the beats to the current section without
/// an undo step; VexoForge keeps it modeless, its custom groups ("自定义列") jump line by line,
/// and every run is one undo step.
class TFireFrm : public QDialog {
    Q_OBJECT
public:
    TFireFrm(std::unique_ptr<IFireHost> host, QWidget* parent, const TFireFrmOptions& options = {});
    ~TFireFrm() override;

    /// "确定": the host's run; the window then closes (or hides) unless the run kept it open.
    void BtnOKClick();
    /// "列数" and "跳动方向": the two count fields show only for the custom choice, limited to
    /// the lines of the current direction.
    void RadioGroup1Click();
    void RadioGroup3Click();
    /// The cap colour chosen in "帽颜色".
    uint32_t CapColor() const;
    /// The beats ("节拍数") of the chosen flames over `area` in the palette's colours. Raises
    /// `ERefused` for an area too large for the frames of the run.
    void Generate(const std::vector<uint32_t>& palette, const TGridRect& area,
                  std::vector<std::vector<std::vector<uint32_t>>>& frames);

    QButtonGroup* RadioGroup1 = nullptr; ///< "列数": 0 "奇数列", 1 "所有列", 2 the custom groups
    QButtonGroup* RadioGroup2 = nullptr; ///< "跳动种类": 0 "老跳动" .. 3 "颜色块新跳动"
    QButtonGroup* RadioGroup3 = nullptr; ///< "跳动方向": 0 "行方向", 1 "列方向"
    QComboBox* ComboBox1 = nullptr;      ///< "帽颜色"
    QSpinBox* SpinEdit1 = nullptr;       ///< "节拍数", 1-1000
    QSpinBox* SpinEdit2 = nullptr;       ///< "个亮", lit lines per group
    QSpinBox* SpinEdit3 = nullptr;       ///< "个灭", unlit lines per group
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

    /// The generator of the flames; each line reseeds it from the clock unless tests clear
    /// `ReseedFromClock` and seed it themselves.
    TRandom Random;
    bool ReseedFromClock = true;

private:
    /// Shows or hides the count fields and limits them to the lines of the direction.
    void ApplyLimits();

    std::unique_ptr<IFireHost> Host;
    TFireFrmOptions Options;
};
