#pragma once

#include "FinestraRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class DatiGriglia;
class FlexGrid;
class QCheckBox;
class QFormLayout;
class QGroupBox;
class QLineEdit;
class QStatusBar;

// Base of the master-data windows (code tables, carriers, bank branches and the tables that
// follow them): one table row at a time on the life cycle of FinestraRecord, plus what these
// windows share:
// - caption, message title and the record toolbar, optionally closed by the empty tool 19 and
//   "Help" (9), which opens the video guide;
// - the fields, each bound to a column: LOADxLettura fills them (a NULL as empty), SalvaDati
//   writes them, adding the row when the record is new (a typed code, or a reserved number whose
//   row has gone meanwhile);
// - "Nuovo" empties text boxes and check boxes, shows a reserved number in its box and puts the
//   caret in the code box;
// - the reasons of CheckCAMPI and the refusal of a delete while other tables refer to the record.
class FinestraTabella : public FinestraRecord {
    Q_OBJECT

public:
    // Whether the band ends with the empty tool 19 and "Help".
    enum class Guida { Si, No };

    FinestraTabella(QN7Form& form, const QString& nomeFinestra, const QString& caption,
                    const QString& titoloMessaggi, Guida guida, QWidget* parent = nullptr);

    void LOADxLettura(RecordsetPtr RS) override;
    void SalvaDati(RecordsetPtr rs1, RecordsetPtr rs2 = {}) override;
    void NUOVO() override;

    QStatusBar* ActiveBar23; // status band

protected:
    // How a box takes part in the record.
    enum class Ruolo {
        Dato,   // a field: switched by edit mode, read and written
        Codice, // the typed key: enabled only while a new record is edited, written once
        Numero  // the reserved numeric key: shown, never editable, never typed
    };

    // A labelled text box bound to a column as text, added to `modulo` (moduloCampi when null);
    // massimo is the most characters that can be typed (0: no limit). With no column the box is
    // bound by the window itself (lega).
    QLineEdit* casella(const QString& nome, const QString& etichetta, const QString& colonna, int massimo,
                       Ruolo ruolo = Ruolo::Dato, QFormLayout* modulo = nullptr);
    // A check box bound to a flag column (1 ticked, 0 not; NULL reads as not ticked), switched by
    // edit mode and cleared by "Nuovo".
    QCheckBox* spunta(const QString& nome, const QString& caption, const QString& colonna,
                      QFormLayout* modulo = nullptr);
    // Any other column: leggi gets its value at load (null for NULL), scrivi gives the value to
    // store (an invalid QVariant leaves the column as it is). Either may be empty.
    void lega(const QString& colonna, std::function<void(const QVariant&)> leggi,
              std::function<QVariant()> scrivi);

    QFormLayout* moduloCampi; // the fields, below the toolbar

    // A rows grid in a group box added to the fields: the box "Frame1" captioned `titolo`, the
    // grid "Fg1" (with `tooltip`, unless empty) and its data control "Adodc1", which keeps the
    // grid's changes pending; the grid starts locked.
    struct GrigliaRighe {
        QGroupBox* frame;
        FlexGrid* griglia;
        DatiGriglia* dati;
    };
    GrigliaRighe aggiungiGrigliaRighe(const QString& titolo, const QString& tooltip = {});

    // A table keyed by a number that "Nuovo" reserves: the window's queries on tabella.chiave,
    // its ordered list being `lista`; a reserved row is abandoned while colonnaNome is NULL.
    void chiaveRiservata(const QString& tabella, const QString& chiave, const QString& colonnaNome,
                         const QString& lista);

    // "motivo" and a line break when the box is empty (blanks count as content), else "".
    static QString seVuota(const QLineEdit* c, const QString& motivo);
    // The delete refusal in the message window, with the message title.
    void rifiuta(const QString& intestazione, const QString& testo);
    // True when no row of the referring columns ("Table.Column") holds the key of the record
    // being deleted (ID); otherwise shows the refusal and gives false.
    bool nessunRiferimento(const QStringList& colonne, const QString& intestazione, const QString& testo);

    void ActiveBar21_ToolClick(Strumento* Tool) override;

private:
    struct Legame {
        QString colonna;
        std::function<void(const QVariant&)> leggi;
        std::function<QVariant()> scrivi;
    };
    QList<Legame> m_legami;
    QList<QCheckBox*> m_spunte;
    QLineEdit* m_casellaNumero = nullptr;
};
