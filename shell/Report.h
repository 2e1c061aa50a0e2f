#pragma once

#include "DocumentoReport.h"

#include <QBuffer>
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QPdfDocument;
class QPdfView;
class QPrinter;
class QProgressBar;
class QToolBar;

// The report viewer: one modeless window, created by the first LoadReport and destroyed when
// it closes. It renders a template of Rpt/ with the caller's selection formula and criterion,
// reading through the current company connection (objForm's fields), shows the PDF, prints it
// and saves it as a PDF file ("Esporta": the file dialog opens in the folder used last, or in
// the user's documents folder). Escape closes it; closing it empties the print list
// Report_IdFatture.
class Report : public QWidget {
    Q_OBJECT

public:
    // The window, created on first use.
    static Report* istanza();
    // The open window, or nullptr.
    static Report* aperta();

    // PathRpt: the template below the program folder ("\Rpt\Tabelle\SchedaCli.rpt");
    // CaptionForm: the caption, and without every "Stampa " the report title;
    // GroupSelFormula: the record selection formula, "" for none; Criterio: text of {@Criterio}.
    void LoadReport(const QString& PathRpt, const QString& CaptionForm, const QString& GroupSelFormula,
                    const QString& Criterio);

    // Title of a caption: every "Stampa " removed.
    static QString titoloDa(const QString& CaptionForm);

    QToolBar* barra;
    QAction* Stampa;
    QAction* Esporta;
    QPdfView* CRViewer1;
    QProgressBar* Avanzamento;

    // The report shown (none before the first successful LoadReport).
    const DocumentoReport* documento() const { return m_documento ? &*m_documento : nullptr; }
    const QByteArray& pdf() const { return m_pdf; }
    QPdfDocument* documentoPdf() const { return m_documentoPdf; }

    // Replacements for tests: the printer dialogs (true = print), and the choice of the PDF file
    // to save ("" = cancelled).
    static void impostaDialogoStampa(std::function<bool(QPrinter&)> f);
    static void impostaSceltaFilePdf(std::function<QString(const QString& proposto)> f);

    // The first show places the window as the record windows are placed: the size and place
    // remembered under its name, or its own size, its frame within the screen's available area.
    void setVisible(bool visibile) override;

public slots:
    void stampa();
    void esporta();

protected:
    void closeEvent(QCloseEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    explicit Report(QWidget* parent = nullptr);
    void mostraPdf(const QByteArray& pdf);

    std::optional<DocumentoReport> m_documento;
    QByteArray m_pdf;
    QPdfDocument* m_documentoPdf;
    bool m_collocata = false;
    static QPointer<Report> s_finestra;
};
