// The record toolbar of every record window outside the documents (whose own table is in the
// document tests) across "Salva": a save refused, by the window's validation or by the
// database, leaves every tool as it was before the press; a save that stores the record switches
// the toolbar to the one the window shows a stored record with.

#include "ProvaFinestre.h"

#include "ActiveBar.h"
#include "AliquoteIVA.h"
#include "AnagraficaAgenti.h"
#include "AnagraficaBanche.h"
#include "AnagraficaClienti.h"
#include "AnagraficaFornitori.h"
#include "AnagraficaVettori.h"
#include "Browser.h"
#include "CausaliContabili.h"
#include "CoPagamento.h"
#include "Depositi.h"
#include "DistintaBase.h"
#include "FinestraArticolo.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Listini.h"
#include "ListiniArticolo.h"
#include "MovMagazzino.h"
#include "NumerazioneDocumenti.h"
#include "ParametriAzienda.h"
#include "PianoDeiConti.h"
#include "PrimeNote.h"
#include "RegistroFinestre.h"
#include "Scadenzario.h"
#include "SpecificheArticolo.h"
#include "TabelleCodici.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using Finestra = std::unique_ptr<FinestraRecord>;
using Azione = std::function<void(FinestraRecord&)>;

// Every tool of the record toolbar as "id" + enabled ("+"/"-") + shown ("v"/"h").
QString statoBarra(const FinestraRecord& f) {
    // Tools are listed in the order identificativi() gives, so two snapshots compare equal only
    // when every tool has the same id, enabled flag and shown flag in the same position; for
    // example, tool 3 enabled and shown appears as "3+v", and hidden and disabled as "3-h".
    QStringList l;
    for (int id : f.ActiveBar21->identificativi()) {
        const Strumento& t = f.ActiveBar21->Tools(id);
        l << QString::number(id) + (t.isEnabled() ? "+" : "-") + (t.isVisible() ? "v" : "h");
    }
    return l.join(' ');
}

// The window built and shown as its opener shows it, on the stored record `chiave` read by
// `sql` (which binds it as :ID), in browse mode.
template <class T, class... Argomenti> Finestra sulRecord(const QString& sql, const QVariant& chiave,
                                                           Argomenti&&... argomenti) {
    // The window gets objForm() plus any extra arguments, such as a Scadenzario profile; ID is
    // set, and the same key is bound as :ID when the record is read. For example,
    // sulRecord<PrimeNote>(sql, 1) reads PrimaNota_Head row 1.
    auto f = std::make_unique<T>(objForm(), std::forward<Argomenti>(argomenti)...);
    f->ID = chiave;
    objForm().RSxModifica(f.get(), sql, {{"ID", chiave}});
    return f;
}

// The look-up window picks the row whose `colonna` holds `codice`; `apri` opens it.
void scegli(const QString& colonna, const QString& codice, const std::function<void()>& apri) {
    // The action runs on the next modal Browser. It scans data rows from 1 onward and looks up the
    // column by name; on the first row whose text equals `codice` it selects that row and presses
    // Return. If no row matches, it returns without choosing anything.
    Browser::impostaAzioneModale([=](Browser& b) {
        for (int r = 1; r < b.Fg1->Rows(); ++r)
            if (b.Fg1->TextMatrix(r, b.Fg1->ColIndex(colonna)) == codice) {
                b.Fg1->setRow(r);
                QTest::keyClick(b.Fg1, Qt::Key_Return);
                return;
            }
    });
    // `apri` must open the Browser while the action is installed. The action is cleared afterwards
    // so no later look-up in the same test is driven by it.
    apri();
    Browser::impostaAzioneModale({});
}

// One window under test. casi() fills it positionally as nome, dati, apri, entra, compila,
// casella, testo, tabella, evento, so reordering the fields breaks every initializer. A null
// `casella` selects the database-refusal path, and then `tabella` and `evento` are used instead of
// `testo`.
struct Caso {
    const char* nome;
    // The company's rows the window needs (fixed statements).
    std::vector<const char*> dati;
    // Builds the window showing a stored record in browse mode.
    std::function<Finestra()> apri;
    // Passed straight to premi() as the tool to press.
    int entra; // the tool that starts the edit: 0 "Nuovo", 1 "Modifica"
    // What the edit types before the save (none: the edit changes nothing beyond the refusal).
    Azione compila;
    // The refusal by the validation: this box emptied with real keys, later typed again with
    // `testo`; without a box, the database refuses `evento` on `tabella`.
    const char* casella;
    const char* testo;
    const char* tabella = nullptr;
    const char* evento = nullptr;
};

// Shared fixture rows. Articolo uses VAT code '22' and Movimento uses deposit 'MAG1', so cases
// list IVA and Deposito before them in `dati`, which is executed in order.
const char* const IVA = "INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Iva 22', 22)";
const char* const Deposito =
    "INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('MAG1', 'Sede', 1)";
const char* const Articolo =
    "INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, FattoreConversione, "
    "CostoStandard, Lotto, NoMovMag) VALUES ('ART1', 1, 'Articolo uno', '22', 'PZ', 1, 0, 0, 0)";
const char* const Cliente = "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente, FineValidita) "
                            "VALUES (12, 'Rossi Srl', 1, 0)";
const char* const Fornitore = "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore, FineValidita) "
                              "VALUES (20, 'Verdi Spa', 1, 0)";
const char* const Movimento = "INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, NumDoc, CodDep) "
                              "VALUES (1, 'CAR', '2025-03-01', '000001', 'MAG1')";
// The single row of movement 1: item ART1, quantity 2, unit value 3.
const char* const RigaMovimento = "INSERT INTO MAG_Rows (IDMovMag, IDRiga, CodArt, CodIVA, Qta, ValUnit) "
                                  "VALUES (1, 1, 'ART1', '22', 2, 3)";
// Instalments of customer 12 and of supplier 20.
const char* const RataAttiva =
    "INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, IDDoc, NumeroDocumento, DataDoc, NrRata, "
    "DataScadenza, IDTipologiaPagamento, ImportoDare) VALUES (1, 1, 12, 1, '000001', '2026-01-02', 1, '2026-01-31', "
    "4, 100)";
// The supplier's instalment mirrors RataAttiva: TipoAnagrafica 2, party 20, and the amount in
// ImportoAvere instead of ImportoDare.
const char* const RataPassiva =
    "INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, IDDoc, NumeroDocumento, DataDoc, NrRata, "
    "DataScadenza, IDTipologiaPagamento, ImportoAvere) VALUES (2, 2, 20, 1, '000001', '2026-01-02', 1, '2026-03-31', "
    "4, 300)";

using Parametro = std::tuple<Motore, const char*>;

// Parameterized on an engine and a case name; the name is turned back into a Caso inside the test.
class BarreRecord : public ProvaFinestreDi<Parametro> {
protected:
    void TearDown() override {
        // Clears any modal action left behind when a test stops early, so it cannot drive a
        // Browser in the next test.
        Browser::impostaAzioneModale({});
        RegistroFinestre::azzera();
        // Runs pending deferred deletions now, so windows scheduled with deleteLater are destroyed
        // before the base teardown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProvaFinestreDi::TearDown();
    }

public:
    // Builds the whole list anew on each call; caso() and nomiCasi() both call it.
    static std::vector<Caso> casi();

protected:
    // Linear search by name. An unknown name records a non-fatal failure and returns a
    // value-initialized Caso.
    static Caso caso(const char* nome) {
        for (const Caso& c : casi())
            if (QLatin1String(c.nome) == QLatin1String(nome))
                return c;
        ADD_FAILURE() << nome;
        return {};
    }

    // The box emptied, or typed over, as the user does: the whole text selected, Delete, the new
    // text, Enter.
    static void digita(FinestraRecord& f, const char* nome, const QString& testo) {
        // These ASSERTs only return from this function; callers check HasFatalFailure to stop the
        // test.
        QLineEdit* c = casella(f, nome);
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(c->isEnabled()) << nome;
        c->setFocus();
        // Selecting all before Delete removes the whole text. With an empty `testo` only Delete
        // and Return are sent, which leaves the box empty.
        c->selectAll();
        QTest::keyClick(c, Qt::Key_Delete);
        QTest::keyClicks(c, testo);
        QTest::keyClick(c, Qt::Key_Return);
    }

    // A code-keyed window's description box emptied, then typed again.
    static Caso descrizione(const char* nome, std::vector<const char*> dati, std::function<Finestra()> apri,
                            const char* testo) {
        // Every such case enters with tool 1, has no compila step, and uses box "Text2" for both
        // the refusal and the retype.
        return {nome, std::move(dati), std::move(apri), 1, {}, "Text2", testo};
    }
};

std::vector<Caso> BarreRecord::casi() {
    // Makes an opener for windows built from objForm() alone. `fabbrica` returns a raw pointer
    // that Finestra takes over. The query is formed from table and key column; for example,
    // ("TAB_IVA", "CodIVA", "22") gives "SELECT * FROM TAB_IVA WHERE CodIVA = :ID" with ID bound
    // to the string "22".
    const auto codice = [](auto fabbrica, const char* tabella, const char* chiave, const char* valore) {
        return [=]() -> Finestra {
            Finestra f(fabbrica());
            f->ID = QString::fromLatin1(valore);
            objForm().RSxModifica(f.get(),
                                  QStringLiteral("SELECT * FROM %1 WHERE %2 = :ID").arg(tabella, chiave),
                                  {{"ID", f->ID}});
            return f;
        };
    };
    // Shared by the three movement cases: stored movement 1 from the Movimento fixture.
    const auto movimento = [] { return sulRecord<MovMagazzino>("SELECT * FROM MAG_Head WHERE IDMovMag = :ID", 1); };
    // The edit of both instalment cases: 50 typed into Text5, then Command2 clicked.
    const auto incassa = [](FinestraRecord& f) {
        scrivi(f, "Text5", "50");
        static_cast<Scadenzario&>(f).Command2->click();
    };
    // The order here is the order of instantiation. Each entry is paired with every engine.
    return {
        descrizione("AliquoteIVA", {IVA}, codice([] { return new AliquoteIVA(objForm()); }, "TAB_IVA", "CodIVA", "22"),
                    "Ordinaria"),
        descrizione("UnitaMisura", {"INSERT INTO MAG_UnitaMisura (CodUnMis, Descrizione) VALUES ('PZ', 'Pezzi')"},
                    codice([] { return new UnitaMisura(objForm()); }, "MAG_UnitaMisura", "CodUnMis", "PZ"), "Pezzo"),
        descrizione("CausaliTrasporto",
                    {"INSERT INTO TAB_CausaliTrasporto (CodCauTrasporto, Descrizione) VALUES ('V', 'Vendita')"},
                    codice([] { return new CausaliTrasporto(objForm()); }, "TAB_CausaliTrasporto",
                           "CodCauTrasporto", "V"),
                    "Vendite"),
        descrizione("Depositi", {Deposito},
                    codice([] { return new Depositi(objForm()); }, "MAG_Depositi", "CodDep", "MAG1"), "Sede centrale"),
        descrizione("CausaliContabili",
                    {"INSERT INTO SCAD_CausaliContabili (CodCausale, Descrizione) VALUES ('PRV', 'Prova')"},
                    codice([] { return new CausaliContabili(objForm()); }, "SCAD_CausaliContabili", "CodCausale",
                           "PRV"),
                    "Prove"),
        descrizione("PianoDeiConti",
                    {"INSERT INTO TAB_PianoDeiConti (CodConto, Descrizione, TipoConto) VALUES ('5.001', 'Cassa', 0)"},
                    codice([] { return new PianoDeiConti(objForm()); }, "TAB_PianoDeiConti", "CodConto", "5.001"),
                    "Cassa contanti"),
        descrizione("CoPagamento",
                    {"INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate) VALUES ('RD', "
                     "'Rimessa diretta', 1)",
                     "INSERT INTO TAB_CondizioniPagamentoRows (CodPagamento, NrRata, GgRata, FineMese, "
                     "IDTipologiaPagamento) VALUES ('RD', 1, 0, 0, 1)"},
                    codice([] { return new CoPagamento(objForm()); }, "TAB_CondizioniPagamentoHead", "CodPagamento",
                           "RD"),
                    "Rimessa"),
        descrizione("Listini",
                    {"INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) VALUES "
                     "('L1', 'Base', 1, 0, 0)"},
                    codice([] { return new Listini(objForm()); }, "TAB_Listini", "CodListino", "L1"), "Listino base"),
        // The bill's code is its only required box, and a saved bill keeps it: the database refuses.
        {"DistintaBase",
         {IVA, Articolo, "INSERT INTO Distinta_Head (CodDistinta, Descrizione) VALUES ('ART1', 'Kit')",
          "INSERT INTO Distinta_Child (Sequenza, TipoFiglio, CodFiglio, Descrizione, CodUnMis, Qta, CodPadre) VALUES "
          "(1, 0, 'ART1', 'Comp', 'PZ', 1, 'ART1')"},
         codice([] { return new DistintaBase(objForm()); }, "Distinta_Head", "CodDistinta", "ART1"),
         1,
         [](FinestraRecord& f) { digita(f, "Text2", "Kit completo"); },
         nullptr,
         nullptr,
         "Distinta_Head",
         "UPDATE"},
        descrizione("AnagraficaArticoli", {IVA, Articolo},
                    codice([] { return new AnagraficaArticoli(objForm()); }, "MAG_AnagArticoli", "CodArt", "ART1"),
                    "Articolo primo"),
        descrizione("AnagraficaServizi",
                    {IVA, "INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione, CodIVA, CodUnMisBase, "
                          "FattoreConversione, NoMovMag) VALUES ('SRV', 2, 'Servizio', '22', 'PZ', 1, 1)"},
                    codice([] { return new AnagraficaServizi(objForm()); }, "MAG_AnagArticoli", "CodArt", "SRV"),
                    "Servizio uno"),
        // A customer's missing name is only a warning: the database refuses.
        {"AnagraficaClienti",
         {Cliente, "INSERT INTO TAB_AnagClienti (IDAnagrafica, CodConto) VALUES (12, 'C012')"},
         [] {
             // The customer window reads the head row joined to its customer row; key 12 matches
             // the Cliente fixture and the TAB_AnagClienti row inserted with it.
             return sulRecord<AnagraficaClienti>(
                 "SELECT * FROM TAB_Anagrafiche INNER JOIN TAB_AnagClienti ON TAB_Anagrafiche.IDAnagrafica = "
                 "TAB_AnagClienti.IDAnagrafica WHERE TAB_Anagrafiche.IDAnagrafica = :ID",
                 12);
         },
         1,
         [](FinestraRecord& f) { digita(f, "Text1", "Rossi e Figli Srl"); },
         nullptr,
         nullptr,
         "TAB_Anagrafiche",
         "UPDATE"},
        {"AnagraficaFornitori",
         {Fornitore, "INSERT INTO TAB_AnagFornitori (IDAnagrafica, CodConto) VALUES (20, 'F020')",
          "INSERT INTO TAB_PianoDeiConti (CodConto, Descrizione, TipoConto) VALUES ('F020', 'Verdi Spa', 0)"},
         [] {
             return sulRecord<AnagraficaFornitori>(
                 "SELECT * FROM TAB_Anagrafiche INNER JOIN TAB_AnagFornitori ON TAB_Anagrafiche.IDAnagrafica = "
                 "TAB_AnagFornitori.IDAnagrafica WHERE TAB_Anagrafiche.IDAnagrafica = :ID",
                 20);
         },
         1,
         {},
         "Text1",
         "Verdi e Figli Spa"},
        {"AnagraficaBanche",
         {"INSERT INTO TAB_AbiCab (IDAbiCab, Descrizione, Citta) VALUES (1, 'Banca Uno', 'Roma')"},
         codice([] { return new AnagraficaBanche(objForm()); }, "TAB_AbiCab", "IDAbiCab", "1"),
         1,
         {},
         "Text1",
         "Banca Prima"},
        {"AnagraficaVettori",
         {"INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Vettore, FineValidita) VALUES (30, "
          "'Trasporti Srl', 1, 0)"},
         codice([] { return new AnagraficaVettori(objForm()); }, "TAB_Anagrafiche", "IDAnagrafica", "30"),
         1,
         {},
         "Text1",
         "Trasporti Veloci Srl"},
        {"AnagraficaAgenti",
         {"INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Agente, FineValidita) VALUES (4, 'AG1', 1, 0)",
          "INSERT INTO TAB_AnagAgenti (IDAnagrafica, Descrizione) VALUES (4, 'Agente Nord')"},
         [] {
             return sulRecord<AnagraficaAgenti>(
                 "SELECT * FROM TAB_Anagrafiche INNER JOIN TAB_AnagAgenti ON TAB_Anagrafiche.IDAnagrafica = "
                 "TAB_AnagAgenti.IDAnagrafica WHERE TAB_Anagrafiche.IDAnagrafica = :ID",
                 4);
         },
         1,
         {},
         "Text1",
         "AG2"},
        // An item's price lists: its rows only, the database refuses a changed price.
        {"ListiniArticolo",
         {IVA, Articolo,
          "INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino, ConIVA, ListinoBloccato) VALUES ('L1', "
          "'Base', 1, 0, 0)",
          "INSERT INTO TAB_ListiniRows (TipoRiga, CodArt, Descrizione, Importo, PercSconto1, PercSconto2, "
          "CodListino) VALUES (1, 'ART1', 'Articolo uno', 10, 0, 0, 'L1')"},
         [] {
             // Opened through its own loader on item ART1 instead of RSxModifica, so it must be
             // shown explicitly.
             auto f = std::make_unique<ListiniArticolo>(objForm());
             f->ID = QStringLiteral("ART1");
             f->LOADxLettura();
             f->show();
             return Finestra(std::move(f));
         },
         1,
         [](FinestraRecord& f) { scriviCella(static_cast<ListiniArticolo&>(f).Fg1, 1, "Importo", "12"); },
         nullptr,
         nullptr,
         "TAB_ListiniRows",
         "UPDATE"},
        {"SpecificheArticolo",
         {"INSERT INTO MAG_Varianti (CodVariante, Descrizione) VALUES ('ROSSO', 'Rosso')"},
         [] {
             // Opened with no key; the variants come from the MAG_Varianti fixture.
             auto f = std::make_unique<SpecificheArticolo>(objForm());
             f->show();
             return Finestra(std::move(f));
         },
         1,
         [](FinestraRecord& f) {
             // The variants' tab brought forward with a click, then the description typed over.
             auto& w = static_cast<SpecificheArticolo&>(f);
             QTabBar* schede = w.SSTab1->tabBar();
             // The tab is brought forward by a real click on its centre, and the assertion
             // confirms the click landed.
             QTest::mouseClick(schede, Qt::LeftButton, {}, schede->tabRect(4).center());
             ASSERT_EQ(w.SSTab1->currentIndex(), 4);
             FlexGrid* g = w.Fg5;
             // The cell is made current before typing. The letter R is expected to open its
             // editor, and the remaining keys go into that editor, giving "Rosso scuro" when the
             // first key is kept.
             g->setRow(1);
             g->setCol(1);
             QTest::keyClick(g, Qt::Key_R);
             QLineEdit* e = editorAperto(g);
             ASSERT_NE(e, nullptr);
             QTest::keyClicks(e, "osso scuro");
             QTest::keyClick(e, Qt::Key_Return);
         },
         nullptr,
         nullptr,
         "MAG_Varianti",
         "UPDATE"},
        {"ParametriAzienda",
         {"UPDATE TAB_ParametriAzienda SET RagioneSociale = 'Azienda Prova'"},
         [] {
             auto f = std::make_unique<ParametriAzienda>(objForm());
             // The window is sized before apri() runs.
             f->resize(1100, 700);
             f->apri(-1);
             return Finestra(std::move(f));
         },
         1,
         {},
         "Text1",
         "Azienda Prova Srl"},
        // A counter emptied is no counter to refuse: the database refuses.
        {"NumerazioneDocumenti",
         {"INSERT INTO TAB_Numerazioni (Anno, MovMagCar) VALUES (2025, 7)"},
         [] { return sulRecord<NumerazioneDocumenti>("SELECT * FROM TAB_Numerazioni WHERE Anno = :ID", "2025"); },
         1,
         {},
         nullptr,
         nullptr,
         "TAB_Numerazioni",
         "UPDATE"},
        {"ScadenzarioAttivo",
         {Cliente, RataAttiva},
         [] {
             // Only RagioneSociale of party 12 is read. The profile argument is forwarded to the
             // Scadenzario constructor by sulRecord.
             return sulRecord<Scadenzario>("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID", 12,
                                           Scadenzario::profiloAttivo());
         },
         1,
         incassa,
         nullptr,
         nullptr,
         "Scadenze",
         "UPDATE"},
        {"ScadenzarioPassivo",
         {Fornitore, RataPassiva},
         [] {
             // Same as the active case, on supplier 20 with the passive profile.
             return sulRecord<Scadenzario>("SELECT RagioneSociale FROM TAB_Anagrafiche WHERE IDAnagrafica = :ID", 20,
                                           Scadenzario::profiloPassivo());
         },
         1,
         incassa,
         nullptr,
         nullptr,
         "Scadenze",
         "UPDATE"},
        {"PrimeNote",
         {Cliente, "INSERT INTO TAB_AnagClienti (IDAnagrafica, CodConto) VALUES (12, 'C012')",
          "INSERT INTO TAB_PianoDeiConti (CodConto, Descrizione, TipoConto) VALUES ('5.001', 'Cassa', 0)",
          "INSERT INTO PrimaNota_Head (IDPrimaNota, CodCausale, DataRegistrazione, DataDocumento, Protocollo, "
          "Commento, Riferimento) VALUES (1, 'INC', '2026-03-15', '2026-03-15', '000004', '', '')",
          "INSERT INTO PrimaNota_Cont (IDRiga, TipoRiga, Descrizione, CodConto, ImportoDare, ImportoAvere, IDCliFor, "
          "IDPrimaNota) VALUES (1, 1, 'Rossi Srl', 'C012', 0, 100, 12, 1)",
          "INSERT INTO PrimaNota_Cont (IDRiga, TipoRiga, Descrizione, CodConto, ImportoDare, ImportoAvere, IDCliFor, "
          "IDPrimaNota) VALUES (2, 3, 'Cassa', '5.001', 100, 0, 0, 1)"},
         [] {
             // The head is read with an explicit column list. The refusal empties date box Cal2,
             // and the retype sets 16/03/2026.
             return sulRecord<PrimeNote>("SELECT IDPrimaNota,CodCausale,DataRegistrazione,DataDocumento,"
                                         "NumeroDocumento,Protocollo,Commento,Riferimento FROM PrimaNota_Head WHERE "
                                         "IDPrimaNota = :ID",
                                         1);
         },
         1,
         {},
         "Cal2",
         "16/03/2026"},
        // A stored movement with its date emptied; the same with the database refusing its head.
        {"MovMagazzino", {IVA, Deposito, Articolo, Movimento, RigaMovimento}, movimento, 1, {}, "Cal1", "5/3/2025"},
        {"MovMagazzinoGuasto",
         {IVA, Deposito, Articolo, Movimento, RigaMovimento},
         movimento,
         1,
         [](FinestraRecord& f) { digita(f, "Text6", "Carico di prova"); },
         nullptr,
         nullptr,
         "MAG_Head",
         "UPDATE"},
        // A new load: reason and one row typed, then the date emptied.
        {"MovMagazzinoNuovo",
         {IVA, Deposito, Articolo, Movimento, RigaMovimento},
         movimento,
         0,
         [](FinestraRecord& f) {
             // Entered with tool 0, so the window starts a new movement. The look-up opened by
             // Command1 is driven to pick reason "CAR".
             auto& m = static_cast<MovMagazzino&>(f);
             scegli("CodiceCausale", "CAR", [&m] { QTest::mouseClick(m.Command1, Qt::LeftButton); });
             // Row 1 receives item, VAT code and quantity before the date is emptied, so the
             // refusal comes only from the empty date.
             scriviCella(m.Fg1, 1, "Articolo", "ART1");
             scriviCella(m.Fg1, 1, "CodIVA", "22");
             scriviCella(m.Fg1, 1, "Qta", "4");
         },
         "Cal1",
         "6/3/2025"},
    };
}

// Case names in casi() order, used as the second test parameter.
std::vector<const char*> nomiCasi() {
    std::vector<const char*> n;
    for (const Caso& c : BarreRecord::casi())
        n.push_back(c.nome);
    return n;
}

// Joins the case name and the engine's name, for example "AliquoteIVA_" followed by what
// nomeMotore gives for that engine, with the same index passed along.
std::string nomeProva(const ::testing::TestParamInfo<Parametro>& info) {
    return std::string(std::get<1>(info.param)) + "_" +
           nomeMotore(::testing::TestParamInfo<Motore>(std::get<0>(info.param), info.index));
}

// "Salva" refused leaves every tool enabled and shown as it was before the press, and the edit
// going on; "Salva" that stores the record switches the toolbar to the one the window showed
// the stored record with.
TEST_P(BarreRecord, SalvaRifiutatoLasciaLaBarraComEra) {
    // Unknown names fail inside caso().
    const Caso c = caso(std::get<1>(GetParam()));
    // Fixture statements run in the listed order, so rows that use other rows' codes come after
    // them.
    for (const char* s : c.dati)
        form.EseguiQuery(QString::fromUtf8(s));
    // The window must be open and in browse mode before anything is pressed; otherwise the
    // snapshot below would not be the browse toolbar.
    Finestra f = c.apri();
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->isVisible());
    ASSERT_FALSE(f->inModifica());
    // Toolbar as shown on the stored record; the successful save must restore exactly this.
    const QString consultazione = statoBarra(*f);

    {
        // The RisposteProva lives only for this press and is destroyed at the end of the block.
        RisposteProva r;
        premi(*f, c.entra);
    }
    ASSERT_TRUE(f->inModifica());
    if (c.compila)
        c.compila(*f);
    // An ASSERT failing inside compila or digita only leaves that lambda; this stops the test
    // before the refusal is set up.
    ASSERT_FALSE(HasFatalFailure());
    // Validation path: the box is emptied with real keys. Database path: rifiuta arms a refusal of
    // `evento` on `tabella`.
    if (c.casella)
        digita(*f, c.casella, QString());
    else
        rifiuta(c.tabella, c.evento);
    // Taken after the edit and the refusal setup, so a refused save must leave this exact
    // edit-mode toolbar.
    const QString modifica = statoBarra(*f);
    {
        RisposteProva r;
        // Tool 3 is "Salva". The requests collected during the press must not be empty. The
        // heading is checked only on the validation path, where the window's own list of reasons
        // is expected first.
        premi(*f, 3);
        ASSERT_FALSE(r.richieste.isEmpty()) << "the refusal is shown";
        if (c.casella) {
            EXPECT_EQ(r.richieste[0].intestazione, "Non è possibile salvare a causa dei seguenti motivi:");
        }
    }
    // A refused save must keep the edit going and leave every tool exactly as it was before the
    // press.
    EXPECT_TRUE(f->inModifica());
    EXPECT_EQ(statoBarra(*f), modifica);

    // Removes the cause of the refusal: the box retyped with `testo`, or the database refusal
    // switched off by passing false.
    if (c.casella)
        digita(*f, c.casella, QString::fromUtf8(c.testo));
    else
        rifiuta(c.tabella, c.evento, false);
    {
        RisposteProva r;
        premi(*f, 3);
    }
    // A stored record ends the edit, and the toolbar must equal the browse snapshot taken before
    // the edit.
    ASSERT_FALSE(f->inModifica());
    EXPECT_EQ(statoBarra(*f), consultazione);
}

// Every engine from motoriProva() is crossed with every case name, and each test is named by
// nomeProva.
INSTANTIATE_TEST_SUITE_P(Finestre, BarreRecord,
                         ::testing::Combine(::testing::ValuesIn(motoriProva()), ::testing::ValuesIn(nomiCasi())),
                         nomeProva);

} // namespace
