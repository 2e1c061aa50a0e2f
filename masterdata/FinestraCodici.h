#pragma once

#include "FinestraTabella.h"

#include <QString>
#include <QStringList>

class DatiGriglia;
class FlexGrid;
class QLineEdit;

// The skeleton of the code tables: a table keyed by a short code the user types (Text1, enabled
// only while a new record is edited) with its description (Text2). A new record lives only in
// the window until its first save. "Salva" refuses a missing code or description and a new code
// that exists already; "Elimina" asks first, then refuses while other tables name the code.
class FinestraCodici : public FinestraTabella {
    Q_OBJECT

public:
    struct Definizione {
        QString finestra; // window name
        QString caption;
        QString titolo; // message title
        QString tabella;
        QString chiave;       // key column
        QString altreColonne; // columns beyond the key and Descrizione, each led by ","
        QString etichettaCodice;
        int lunghezzaCodice; // most characters of the code (0: the window limits it itself)
        QString motivoDuplicato;
        QStringList riferimenti; // "Table.Column" naming a code
        QString intestazioneRifiuto;
        QString testoRifiuto;
        Guida guida;
    };

    FinestraCodici(QN7Form& form, const Definizione& d, QWidget* parent = nullptr);

    QLineEdit* Text1; // code
    QLineEdit* Text2; // description

protected:
    // Code, description, duplicate code, in this order.
    bool CheckCAMPI() override;
    bool CheckBeforeDELETE() override;

    QString motivoCodice() const;
    QString motivoDescrizione() const;
    // The duplicate reason while a new code is typed that the table holds already.
    QString motivoDuplicato() const;

    // Whether a sales or purchase document (VEN_Head, ACQ_Head) names the code ID in `colonna`.
    bool usatoNeiDocumenti(const QString& colonna) const;
    // The rows pending in `righe` (the grid `griglia`'s) go under the typed code, in their
    // column `colonna`, and are written: the rows of a new code have lived only in the window.
    void salvaRighe(FlexGrid* griglia, DatiGriglia* righe, const QString& colonna);
    // The record and its rows in `tabellaRighe` (code in `colonnaRighe`) removed together.
    void eliminaConRighe(const QString& tabellaRighe, const QString& colonnaRighe);

private:
    Definizione m_def;
};
