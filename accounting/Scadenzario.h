#pragma once

#include "FinestraRecordSingolo.h"

#include <QString>
#include <QVariantMap>

class ActiveBar;
class DatiGriglia;
class FlexGrid;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

// The instalment schedule of one party: its instalments of Scadenze in the grid Fg1 (open ones
// unless Check1), their totals and balance, collections or payments typed in the settled column
// or spread by "Automatico" over the open instalments, and the manual instalments (added with
// AggiungiScadenza, deleted from the grid's menu). One class for both sides: the profile of
// ScadenzarioAttivo (customers, receivables) or ScadenzarioPassivo (suppliers, payables).
// "Salva" writes every changed row in one transaction and refuses a row that another
// workstation changed since it was read; a failed save keeps edit mode and what was typed.
class Scadenzario : public FinestraRecordSingolo {
    Q_OBJECT
    Q_PROPERTY(QString TABFormSQL MEMBER TABFormSQL)
    Q_PROPERTY(QString TABColsFormName MEMBER TABColsFormName)
    Q_PROPERTY(QVariantMap TABFormParametri MEMBER TABFormParametri)

public:
    // What tells the two sides apart.
    struct Profilo {
        QString nome;            // window name
        QString caption;         // caption and title of the messages
        QString etichettaParte;  // Label1(0)
        QString ruolo;           // role column of the parties in the lookup
        QString captionRicerca;  // lookup caption
        QString etichettaSaldo;  // label of Text4
        QString tipoManuale;     // TipoScadenzario of the manual instalment window
        int tipoAnagrafica = 1;  // side of Scadenze; also TipoScadenzario of the print window
    };
    static const Profilo& profiloAttivo();
    static const Profilo& profiloPassivo();

    Scadenzario(QN7Form& form, const Profilo& profilo, QWidget* parent = nullptr);
    const Profilo& profilo() const { return m_profilo; }

    void LOADxLettura(RecordsetPtr RS) override;
    void SalvaDati(RecordsetPtr rs1, RecordsetPtr rs2 = {}) override;
    void FormatGRID() override;
    void NUOVO() override {}
    void ELIMINA() override {}

    // Reload of the party shown, with the same choice of Check1.
    void ricaricaParte();

    QString TABFormSQL;
    QString TABColsFormName;
    QVariantMap TABFormParametri;

    QLabel* Label1;
    QLineEdit *Text1, *TextIDAnag, *Text2, *Text3, *Text4, *Text5;
    QPushButton *Command1, *Command2;
    QCheckBox* Check1;
    QGroupBox* Frame1;
    FlexGrid* Fg1;
    DatiGriglia* Adodc1;
    ActiveBar* ActiveBar22;
    QStatusBar* ActiveBar23;

    // Message of a row another workstation changed since it was read.
    static QString messaggioConcorrenza() {
        return QStringLiteral("La scadenza è stata modificata da un'altra postazione: ricaricare lo scadenzario.");
    }

protected:
    void Modifica() override;
    void Salva() override;
    void Annulla() override;
    void scartaModificheRighe() override;
    void statoIniziale() override;
    void closeEvent(QCloseEvent* e) override;
    // Opens the schedule print on this side and party (a print already open starts afresh).
    void Stampa() override;

private:
    void costruisci();
    void modoConsultazione();
    void Check1_Click();
    void Command1_Click();
    void Command2_Click();
    // False when the amount typed was refused.
    bool Text5_Validate();
    void Fg1_BeforeEdit(int Row, int Col, bool& Cancel);
    void Fg1_ValidateEdit(int Row, int Col, bool& Cancel);
    void Fg1_AfterEdit(int Row, int Col);
    void Fg1_MouseDown(int Button);
    void ActiveBar22_ToolClick(Strumento* Tool);
    void chiudiStampa();
    double somma(const QString& colonna) const;
    // Refuses (before anything is written) a changed row that another workstation has changed
    // or deleted since the grid read it.
    void verificaRigheInvariate();
    QString colonnaDovuto() const;
    QString colonnaSaldato() const;

    Profilo m_profilo;
    QString m_filtroAperte;
    // "Importo da chiudere" was refused and emptied since the user last typed into it.
    bool m_importoRifiutato = false;
};
