#pragma once

#include <QString>

// The command ids of VexoStudio's two windows and their captions. The rows themselves (caption,
// shortcut, places, handler, enabling) are each window's command table (MainCommands.cpp,
// ProgramCommands.cpp); dialogs whose title is a command's caption read it here, without seeing
// the window.

/// The designer window's commands. "恢复" is the designer's `Undo` and "撤销" its `Redo`.
enum class TMainCommand {
    // "文件"
    New, Open, Save, SaveAs, ExtractPicture, AddMusic, DeleteMusic, Export, OpenExport, Close,
    // "编辑"
    Undo, Redo, Cut, Copy, Paste, Delete, SelectAll, InvertSelection, IntervalSelect, Group, Ungroup,
    Property,
    // "排列"
    AlignLeft, AlignRight, AlignTop, AlignBottom, AlignHorzCenter, AlignVertCenter, DistributeHorz,
    DistributeVert, CenterOnCanvasH, CenterOnCanvasV, CenterAllLayersH, CenterAllLayersV, BringToFront,
    SendToBack, BringForward, SendBackward,
    // "变换"
    Move, Rotate, Mirror, Concentric, LayerManager,
    // "效果"
    MakeLightStrip, RemoveLightStrip, MakeMask, RemoveMask, AlphaPictures, PlainPictures, MergePictures,
    // "插入"
    InsertLine, InsertRect, InsertPolyLine, InsertArc, InsertBezier, InsertPolygon, InsertStar, InsertText,
    SkyRose,
    // "编程"
    GridEditor, Designer, Play,
    // "工具" and the pop-up menu
    CanvasSize, Tile, Skin, Split, MapToCells,
    Count
};

/// The caption of a designer command, as its table row gives it.
QString Caption(TMainCommand id);

/// The grid editor's commands. "撤消" is the grid editor's `Undo` and "恢复" its `Redo`; "保存(&Q)" of
/// the file menu is `SaveProgram` (Ctrl+S), the button of the same caption on the second tool bar
/// is the beat save.
enum class TProgramCommand {
    // "文件(&F)"
    NewProgramLayer, NewLayer, OpenAddLayer, DeleteProgramLayer, OpenFile, History, SaveProgram, SaveAs,
    CellSize, Exit,
    // "节拍编辑(&M)"
    Undo, Redo, BeatCut, BeatCopy, BeatPaste, BeatDelete, Doubling, Repeat, ChangeColor, Text, PaletteBeats,
    TransparentBeats, Flames, JumpAllColumns, JumpOddColumns, RandomBlocks,
    // "区域编辑(&B)" and the pop-up menu
    BlockSet, BlockMode, BlockCancel, BlockCut, BlockCopy, BlockPaste, BlockStagger, BlockClear,
    // "自动花样", "工具"
    AutoPatterns, PaletteStack, Crop, Transpose, Scale, Deform,
    // "线路设置(&C)"
    LineDefine, LineSet, LineBlockDefine, LineBlockCopy, LineBlockPaste, LineBlockModify, LineModify,
    LineConfirm,
    // "程序编译(&X)"
    ViewCode, Chip27C64, Chip27C512, Chip29C010, Chip128Level, ChipR5M1, CodeSaveAs, LineSave, LineLoad,
    // "动画制作(&L)", "视图(&V)", "帮助(&H)"
    Designer, ShowQuickTools, ShowEditTools, ShowStatus, ShowPalette, ShowWiringInfo, BeatLayers, Options,
    HelpTopics, About,
    // keys and tool bars only
    EffectLeft, EffectRight, EffectUp, EffectDown, Play,
    Count
};

/// The caption of a grid-editor command, as its table row gives it.
QString Caption(TProgramCommand id);
