// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

#include <functional>
#include <random>

#include "editing/mouse_types.h"
#include "generators/generators.h"
#include "model/figure_model.h"
#include "model/picture_file.h"
#include "scene_render.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QScrollBar;
class QTimer;
class QToolButton;

namespace laserpic::decoder {
class PictureDecodeJob;
}

namespace laserpic::ui {

class PaintBox;
class PictureBox;
class ShapeBox;
class TTextForm;
class TBeamView;
class TTransformForm;
class UserActions;

// The editor window. Its controls are private; each carries its member name
// as object name, by which the tests find it. Handlers are grouped by the file
// that implements them:
//   base_form.cpp        window events, view options, undo, the redraw
//   base_layout.cpp      creation of every control
//   base_generators.cpp  figure buttons, generator sliders, mirroring
//   base_editing.cpp     mouse on the drawing area, point list commands
//   base_file.cpp        picture files, close question
//   base_background.cpp  tracing background picture
//   base_words.cpp       figures from text and from the background picture
//   base_transform.cpp   transforming the figure, even spacing
//   base_beam.cpp        the view "Луч"
//   base_keys.cpp        keyboard shortcuts
class TBaseForm : public QWidget {
  Q_OBJECT

 public:
  explicit TBaseForm(model::FigureModel& model, QWidget* parent = nullptr);
  ~TBaseForm() override;

  // Where the buttons get the secondary windows they open: each call hands
  // the same window, made at the first.
  struct SecondaryWindows {
    std::function<QDialog*()> about;
    std::function<QDialog*()> txCom;
    std::function<QDialog*()> prog;
  };
  void setSecondaryWindows(SecondaryWindows windows);

  model::FigureModel& Model() { return mModel; }
  const model::FigureModel& Model() const { return mModel; }

  // Figure model operations. ToUndo opens the undo step of the user action
  // under way; the undo and redo buttons show whether there is a step to take.
  void ClearPicture();
  void ToUndo();
  void FromUndo();
  void Redo();
  void SpeedButtonUndoClick();
  void SpeedButtonRedoClick();

  // Window events.
  void FormCreate();
  void FormShow();
  void FormActivate();
  void FormPaint();
  void FormResize();
  // The close question; false when the window is to stay open.
  bool FormClose();

  // The redraw: 1 clears both surfaces first, 0 draws over what is there.
  void FullReturn(int Mode);
  // Surfaces as last drawn (transparent where nothing is drawn).
  // The scene images; the drawing area's frame is painted under its image.
  const QImage& drawAreaImage() const { return mDrawSurface.image(); }
  const QImage& previewImage() const { return mViewSurface.image(); }
  // How many times FullReturn(1) ran; lets tests see whether a move redrew.
  int fullRedrawCount() const { return mFullRedrawCount; }

  // View options and the secondary windows.
  void SpeedButtonWebClick();
  void SpeedButtonToolsClick();
  void ColorBoxShapeViewChange();
  void SpeedButtonLinkClick();
  void SpeedButtonUstProgramClick();
  void SpeedButtonAboutClick();

  // Picture files (base_file.cpp).
  void SpeedButtonOpenPicClick();
  void SpeedButtonSavePicClick();
  // "Добавить…": a picture file, ILDA frame or SVG drawing added to the
  // figure, each where it stands.
  void SpeedButtonAddPicClick();
  // Opens a file named on the command line as the open command opens the
  // file chosen in its dialog.
  void OpenAtStart(const QString& Path);
  // At start: offers the picture kept when a signal ended an earlier run
  // with unsaved changes (base_recovery.cpp); true when it was taken.
  bool OfferRecovery();
  // Writes the figure to the save dialog's file; false (after showing why)
  // when that failed.
  bool SAveToFile();
  void ToNameTx(const QString& Path);
  // The program-wide error handler: shows an operation's error text.
  void ShowError(const QString& text);

  // Background picture (base_background.cpp).
  void SpeedButtonLoadPictureClick();
  // Whether a picture chosen with SpeedButtonLoadPicture is still being
  // decoded; input is blocked and the cursor waits meanwhile.
  bool pictureLoading() const { return mPictureJob != nullptr; }
  void SpeedButtonPicVisibleClick();
  void ScrollBarRazmXChange();
  void ScrollBarRazmYChange();
  void CheckBoxTogezClick();

  // Figures from text and from the background picture (base_words.cpp).
  void SpeedButtonTextClick();
  // `add`: the trace joins the figure instead of replacing it.
  void SpeedButtonTraceClick(bool add = false);

  // Transforming the figure or its selection, even spacing (base_transform.cpp).
  void SpeedButtonTransformClick();
  void SpeedButtonEvenLengthClick();

  // The view "Луч" (base_beam.cpp): opened beside the editor, not modal.
  void SpeedButtonBeamClick();

  // Mouse on the drawing area and point list commands (base_editing.cpp).
  void PaintBoxDrawMouseDown(Qt::MouseButton Button, int X, int Y);
  void PaintBoxDrawMouseMove(int X, int Y);
  void PaintBoxDrawMouseUp(Qt::MouseButton Button);
  void PaintBoxDrawDblClick();
  void TimerPointOffTimer();
  void SpeedButtonInsertPointClick();
  void SpeedButtonDeletePointClick();
  void SpeedButtonRotatePointsMouseDown(Qt::MouseButton Button);
  void SpeedButtonNormalPointsClick();
  void SpeedButtonNormalizClick();
  void ScrollBarPixelChange();
  void ScrollBarInterChange();

  // Generators (base_generators.cpp).
  void FigureGreate();
  void MadeHalf();
  void Made64();
  void ScrollBarGorzFiguraChange();
  void ScrollBarVertFiguraChange();
  void ScrollBarOptionChange();
  void ScrollBarModeChange();
  void ScrollBarSizeInChange();
  void SpeedButtonOffMadeClick();
  void SpeedButtonFiguraClick();
  void SpeedButtonCucleClick();
  void SpeedButtonLinesClick();
  void SpeedButtonLinesVertClick();
  void SpeedButtonPointsClick();
  void SpeedButtonStarsClick();
  void SpeedButtonTreugClick();
  void SpeedButton128Click();
  void SpeedButtonmirrVertClick();
  void SpeedButtonMirrGorClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // base_layout.cpp: every control at its fixed place, region by region.
  void createControls();
  void createToolRow();
  void createWorkArea();
  void createFigureGroup();
  void createSecondHalfGroup();
  void createToolsPanel();

  void connectHandlers();      // base_form.cpp
  void connectGenerators();    // base_generators.cpp
  void connectEditing();       // base_editing.cpp
  void connectFileCommands();  // base_file.cpp
  void connectBackground();    // base_background.cpp
  void connectWords();         // base_words.cpp
  void connectTransform();     // base_transform.cpp
  void connectBeam();          // base_beam.cpp
  void connectKeys();          // base_keys.cpp

  // The undo and redo buttons are enabled exactly while there is a step.
  void showHistory();
  // The slider positions and toggles the generators read.
  generators::FigureParams figureParams() const;
  // Which points a search on the drawing area visits, from the toggles.
  editing::SearchOptions searchOptions() const;
  // A point found under the cursor: LabelPoint names it, and a forward
  // search hands the label to TimerPointOff.
  void showHit(const std::optional<editing::SearchHit>& hit);

  model::FigureModel& mModel;
  SecondaryWindows mSecondary;

  // The user action whose undo step is open: the later rebuilds of the same
  // action (a button that sets sliders, the lock that moves the other
  // slider) add nothing to it. 0 for none.
  UserActions* mUserActions = nullptr;
  quint64 mUndoStepAction = 0;

  SceneSurface mDrawSurface;
  SceneSurface mViewSurface;
  int mFullRedrawCount = 0;
  // Never seeded: the scatter only decorates, and a fixed sequence keeps
  // runs repeatable.
  std::minstd_rand mScatter;

  // ---- State of the file commands (base_file.cpp). ----
  QString mOpenDialogFileName;
  QString mAddDialogFileName;  // empty: the add dialog starts where open does
  QString mSaveDialogFileName = QStringLiteral("Pic001");
  // Exported: written as an ILDA frame, which leaves the picture unsaved.
  enum class SaveOutcome { Saved, Exported, NotSaved, Failed };
  // The save dialog with its overwrite question, then the save itself.
  SaveOutcome askPathAndSave();
  // An ILDA frame or an SVG drawing in place of the figure; false, with the
  // error shown and nothing changed, when it cannot be read.
  bool importFigureFile(const QString& path);
  // The open command after its dialog: reads the chosen file, names it.
  void openChosenFile(const QString& chosen);
  // The picture file as last opened or saved here, so that a save notices
  // another program's writing meanwhile.
  QString mStampedFile;
  model::DiskStamp mDiskStamp;
  void rememberDiskState(const QString& path);

  // ---- State of the background picture (base_background.cpp). ----
  QString mPictureDialogFileName;
  bool mPictureLoaded = false;  // the sample shown before any load does not count
  // The decoding under way and the wait it holds (no input, wait cursor);
  // children of the window, so that closing it ends them.
  decoder::PictureDecodeJob* mPictureJob = nullptr;
  QObject* mPictureWait = nullptr;
  // Shows the picture the job decoded, or why it could not.
  void showLoadedPicture();

  // ---- Figures from text and from the background picture (base_words.cpp). ----
  TTextForm* mTextForm = nullptr;  // kept for the run, so the text stays
  // Puts a new figure in place of the old one, as every figure command does.
  void replaceFigure(const model::PointArray& x, const model::PointArray& y);

  // ---- Transforming the figure (base_transform.cpp). ----
  TTransformForm* mTransformForm = nullptr;  // kept for the run, so the values stay

  // ---- The view "Луч" (base_beam.cpp). ----
  TBeamView* mBeamView = nullptr;  // made at its first opening, kept for the run
  // Has the view, while it is open, look at the figure again.
  void showFigureInBeam();

  // ---- Controls; each object name is the member name. ----
  // Tool row.
  QToolButton* SpeedButtonLoadPicture = nullptr;
  QToolButton* SpeedButtonOpenPic = nullptr;
  QToolButton* SpeedButtonSavePic = nullptr;
  QToolButton* SpeedButtonAddPic = nullptr;
  QToolButton* SpeedButtonLink = nullptr;
  QToolButton* SpeedButtonUstProgram = nullptr;
  QToolButton* SpeedButtonUndo = nullptr;
  QToolButton* SpeedButtonRedo = nullptr;
  QLabel* LabelPoint = nullptr;
  QLabel* LabelPosX = nullptr;
  QLabel* LabelPosY = nullptr;
  QToolButton* SpeedButtonInsertPoint = nullptr;
  QLabel* LabelInsdel = nullptr;
  QToolButton* SpeedButtonDeletePoint = nullptr;
  QToolButton* SpeedButton16 = nullptr;
  QToolButton* SpeedButton15 = nullptr;
  QToolButton* SpeedButtonBeam = nullptr;
  QToolButton* SpeedButtonPicVisible = nullptr;
  QToolButton* SpeedButtonWeb = nullptr;
  QToolButton* SpeedButtonDirect = nullptr;
  QToolButton* SpeedButtonRotatePoints = nullptr;
  QToolButton* SpeedButtonNormalPoints = nullptr;
  QToolButton* SpeedButtonNormaliz = nullptr;
  QComboBox* ComboBoxLenght = nullptr;
  QToolButton* SpeedButtonText = nullptr;
  QToolButton* SpeedButtonTrace = nullptr;
  QToolButton* SpeedButtonTransform = nullptr;
  QToolButton* SpeedButtonEvenLength = nullptr;
  QComboBox* ColorBoxShapeView = nullptr;
  QToolButton* SpeedButtonTools = nullptr;
  QToolButton* SpeedButtonAbout = nullptr;

  // Work area.
  PictureBox* ImageDraw = nullptr;
  PaintBox* PaintBoxDraw = nullptr;
  ShapeBox* ShapeView = nullptr;
  PaintBox* PaintBoxView = nullptr;
  QTimer* TimerPointOff = nullptr;

  // "Начальная  фигура ".
  QGroupBox* GroupBoxMade = nullptr;
  QButtonGroup* FigureButtons = nullptr;
  QToolButton* SpeedButtonOffMade = nullptr;
  QToolButton* SpeedButtonFigura = nullptr;
  QToolButton* SpeedButtonCucle = nullptr;
  QToolButton* SpeedButtonLines = nullptr;
  QToolButton* SpeedButtonLinesVert = nullptr;
  QToolButton* SpeedButtonPoints = nullptr;
  QToolButton* SpeedButtonStars = nullptr;
  QToolButton* SpeedButtonTreug = nullptr;
  QScrollBar* ScrollBarGorzFigura = nullptr;
  QScrollBar* ScrollBarVertFigura = nullptr;
  QScrollBar* ScrollBarOption = nullptr;
  QScrollBar* ScrollBarMode = nullptr;
  QScrollBar* ScrollBarSizeIn = nullptr;
  QLabel* LabelVertFiru = nullptr;
  QLabel* LabelGorFigu = nullptr;
  QLabel* LabelSdvig = nullptr;
  QLabel* LabelCorn = nullptr;
  QLabel* LabelSizeInL = nullptr;
  QLabel* LabelSizeX = nullptr;
  QLabel* LabelSizeY = nullptr;
  QLabel* LabelOption = nullptr;
  QLabel* LabelMode = nullptr;
  QLabel* LabelSizeIn = nullptr;
  QCheckBox* CheckBoxSizeTogeze = nullptr;
  QLabel* Label13 = nullptr;
  QLabel* LabelT1 = nullptr;
  QLabel* LabelStatus = nullptr;

  // "Дописывание второй " (hidden).
  QGroupBox* GroupBox1 = nullptr;
  QLabel* LabelPen2 = nullptr;
  QToolButton* SpeedButtonmirrVert = nullptr;
  QToolButton* SpeedButtonMirrGor = nullptr;
  QToolButton* SpeedButton128 = nullptr;
  QScrollBar* ScrollBarHalf128 = nullptr;

  // Tools panel.
  QGroupBox* GroupBoxTools = nullptr;
  QFrame* BevelUp = nullptr;
  QFrame* BevelPix = nullptr;
  QFrame* BevelAttr = nullptr;
  QLabel* LabelRotatePoints = nullptr;
  QLabel* LabelPixel = nullptr;
  QLabel* LabelPoints = nullptr;
  QScrollBar* ScrollBarPixel = nullptr;
  QLabel* LabelRazmer = nullptr;
  QScrollBar* ScrollBarRazmX = nullptr;
  QCheckBox* CheckBoxTogez = nullptr;
  QScrollBar* ScrollBarRazmY = nullptr;
  QLabel* LabelTxtInter = nullptr;
  QLabel* LabelInter = nullptr;
  QScrollBar* ScrollBarInter = nullptr;
  QCheckBox* CheckBoxHotPoint = nullptr;
  QCheckBox* CheckBoxHotCol = nullptr;
  QCheckBox* CheckBoxSrasy = nullptr;
};

}  // namespace laserpic::ui
