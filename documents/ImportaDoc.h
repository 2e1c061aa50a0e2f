#pragma once

#include "ImportazioneRighe.h"
#include "Recordset.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class DatiGriglia;
class FlexGrid;
class QLabel;
class QN7Form;

// The import window: the documents of one kind that belong to the target document's party and
// still have open rows (Fg1, newest first), the open rows of the document clicked (Fg2), and
// the double click that carries the whole document into the target (a DestinazioneImportazione,
// which every document window is). The target prepares it with LoadTesta and shows it modal;
// it stays open for further imports and writes nothing to the database.
class ImportaDoc : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString TABSQL MEMBER TABSQL)
    Q_PROPERTY(QString TABColsName MEMBER TABColsName)
    Q_PROPERTY(QVariantMap TABParametri MEMBER TABParametri)
    Q_PROPERTY(QString TABFormSQL2 MEMBER TABFormSQL2)
    Q_PROPERTY(QString TABColsFormName2 MEMBER TABColsFormName2)
    Q_PROPERTY(QVariantMap TABFormParametri2 MEMBER TABFormParametri2)
    // The source documents imported during the target's edit in progress ("-12-40").
    Q_PROPERTY(QString GiaImportati READ GiaImportati WRITE setGiaImportati)

public:
    explicit ImportaDoc(QN7Form& form, QWidget* parent = nullptr);

    // Prepares the window for the target window and the kind of source document: caption,
    // documents list and the rows of its first document. Errors reach the caller.
    Q_INVOKABLE void LoadTesta(QWidget* FormDestinazione, int TipoDocDaImportare);

    QString GiaImportati() const;
    void setGiaImportati(const QString& v);

    QString TABSQL;
    QString TABColsName;
    QVariantMap TABParametri;
    QString TABFormSQL2;
    QString TABColsFormName2;
    QVariantMap TABFormParametri2;

    FlexGrid* Fg1; // documents
    DatiGriglia* Adodc1;
    QLabel* Label1;
    FlexGrid* Fg2; // rows of the document clicked
    DatiGriglia* Adodc2;

    const ImportazioneRighe::FonteDocumenti& fonte() const { return m_fonte; }

    // The double click on the documents list: imports the document of its current row.
    void Fg1_DblClick();

protected:
    bool event(QEvent* e) override;

private:
    void LoadRighe();
    void importa(qlonglong chiave, int riga);
    void guardiaAttivazione();
    DestinazioneImportazione* destinazione() const;

    QN7Form& m_form;
    QPointer<QWidget> m_finestraDestinazione;
    DestinazioneImportazione* m_destinazione = nullptr;
    ImportazioneRighe::FonteDocumenti m_fonte;
};
