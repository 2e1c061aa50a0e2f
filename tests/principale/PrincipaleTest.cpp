/*
 * Drives the main window against a test database. The tests cover the navigation tree built from
 * company parameters and the list each node loads into the Fg1 grid. They also cover the windows
 * that nodes and rows open through RegistroFinestre, the closing and colouring of fulfilled
 * documents, and new and deleted records routed through record windows. Window ownership, the side
 * and tool bands, the quick and data filters, sorting and program exit are tested too. Three
 * fixtures build on one another: PrincipaleProva holds the SQL, click and grid-reading helpers,
 * ListePrincipale seeds data for every list, and FiltriPrincipale resets the modal hooks of
 * FiltroDati and Browser. Small window classes record what the main window asks of them. Tests
 * register their window factories before apri(), and RisposteProva scripts answers to message
 * boxes, listing each one asked in richieste.
 */
#include "AmbienteProva.h"

#include "ActiveBar.h"
#include "Avvio.h"
#include "DatabaseImpostazioni.h"
#include "ElencoPaginato.h"
#include "FiltroDati.h"
#include "Browser.h"
#include "FinestraRecord.h"
#include "FlexGrid.h"
#include "Globali.h"
#include "Principale.h"
#include "QN7Tab.h"
#include "RegistroFinestre.h"
#include "Transazione.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>

#include <functional>

namespace {

// The background colours the grid cells are compared with: green marks closed documents, and
// yellow marks highlighted orders and the column header under the quick filter.
const QColor Verde = FlexGrid::coloreVB(0xC0FFC0);
const QColor Giallo = FlexGrid::coloreVB(0x80FFFF);

// A record window as the main list opens it: it records what it was asked to do.
class FinestraProva : public FinestraRecord {
    Q_OBJECT

public:
    // Builds the list, load and delete queries from a table and key column, so FinestraRecord can
    // load or delete one record by :ID. For example ("AliquoteIVA", "TAB_IVA", "CodIVA") lists
    // with "SELECT CodIVA FROM TAB_IVA ORDER BY CodIVA".
    FinestraProva(const QString& nome, const QString& tabella, const QString& chiave)
        : FinestraRecord(objForm(), nome) {
        TitoloMessaggi = nome;
        CampoChiave = chiave;
        QueryLista = QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(chiave, tabella);
        QuerySalva = QStringLiteral("SELECT * FROM %1 WHERE %2 = :ID").arg(tabella, chiave);
        QueryElimina = QStringLiteral("DELETE FROM %1 WHERE %2 = :ID").arg(tabella, chiave);
    }
    QStringList caricati; // the key of every record loaded
    // How many times the plain NUOVO ran; the tests compare it after each RichiamaNUOVO.
    int nuovi = 0;
    // The DuplicaDoc argument of each NUOVO(bool) call, in call order. Only DocumentoProva fills
    // it.
    QList<bool> nuoviDuplica;

    // Records only the key of the loaded record, then closes the recordset. Tests then read which
    // record the main window asked for without any form being filled.
    void LOADxLettura(RecordsetPtr RS) override {
        caricati << RS->testo(CampoChiave);
        RS->Close();
    }
    // Saving writes nothing: no test saves through this window.
    void SalvaDati(RecordsetPtr, RecordsetPtr) override {}
    using FinestraRecord::NUOVO;
    // Counts the request and shows the window, as a real record window would come forward for a
    // new record.
    void NUOVO() override {
        ++nuovi;
        show();
    }
    // Public entry points so a test can put the window in edit mode and ask the main list to
    // refresh as a record window does.
    void entraInModifica() { Modifica(); }
    void aggiornaLista() { EVENTITreeView(); }
};

// A document window whose "Nuovo" takes the duplicate switch.
class DocumentoProva : public FinestraProva {
    Q_OBJECT

public:
    // Document windows read VEN_Head keyed by IDDoc.
    explicit DocumentoProva(const QString& nome) : FinestraProva(nome, "VEN_Head", "IDDoc") {}
    // Q_INVOKABLE lets the main window call this overload through the meta-object system. The
    // tests see its calls in nuoviDuplica, never in nuovi.
    Q_INVOKABLE void NUOVO(bool DuplicaDoc) {
        nuoviDuplica << DuplicaDoc;
        show();
    }
};

// A report window that works for two sides.
class ReportProva : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Tipo MEMBER Tipo)

public:
    // Exposed as a property so the main window can set it by name. The tests expect "Cliente" from
    // the FatCli node and "Fornitore" from FatFor.
    QString Tipo;
};

class PrincipaleProva : public ProvaDatabase {
protected:
    void SetUp() override {
        ProvaDatabase::SetUp();
        // Points the shared form and table library instances at the test database before any
        // window reads through them.
        objForm().impostaParametri(db->parametri());
        objTab().impostaParametri(db->parametri());
        // The product name feeds the window title and the title of the exit question that the
        // tests check.
        NomeProdotto = "Corvella";
        // Clears every registered window factory, so each test opens only the windows it registers
        // itself.
        RegistroFinestre::azzera();
        // Replaces the folder opener, so the Documenti node records the path in cartelleAperte
        // instead of opening a file browser.
        Principale::impostaApriCartella([this](const QString& c) { cartelleAperte << c; });
    }
    void TearDown() override {
        // The QPointer is null if a test already deleted the window, and deleting null does
        // nothing.
        delete principale.data();
        RegistroFinestre::azzera();
        // Empty functions put both hooks back to their default behaviour for the next test.
        Principale::impostaApriCartella({});
        Avvio::impostaApriPrincipale({});
        ProvaDatabase::TearDown();
    }

    void esegui(const QString& sql, const Parametri& p = {}) { form.EseguiQuery(sql, p); }
    QVariant valore(const QString& sql, const QString& campo, const Parametri& p = {}) {
        return form.GetValore(sql, campo, p);
    }
    void parametro(const QString& campo, const QVariant& v) {
        // Sets one column on every row of TAB_ParametriAzienda. Tests call it before apri() so the
        // main window reads the value when it loads.
        esegui(QStringLiteral("UPDATE TAB_ParametriAzienda SET %1 = :v").arg(campo), {{"v", v}});
    }

    // Creates, shows and waits until the window is exposed, so later clicks land on real geometry.
    // A failed wait is only an EXPECT because the helper returns a value.
    Principale* apri() {
        principale = new Principale();
        principale->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(principale));
        return principale;
    }

    // Double-clicks a node as the user does, opening its group first when it is closed.
    void doppioClic(const QString& chiave) {
        QTreeWidgetItem* n = principale->Nodo(chiave);
        ASSERT_NE(n, nullptr) << chiave.toStdString();
        // A node inside a closed group has no visible rectangle, so the group node is
        // double-clicked first, found by the key stored under RuoloChiave.
        if (n->parent() && !n->parent()->isExpanded())
            doppioClic(n->parent()->data(0, Principale::RuoloChiave).toString());
        QTreeWidget* albero = principale->TreeView1;
        // Scrolls first so visualItemRect is valid. The single click selects the node before the
        // double-click, as a user's first click would.
        albero->scrollToItem(n);
        const QRect r = albero->visualItemRect(n);
        ASSERT_TRUE(r.isValid()) << chiave.toStdString();
        QTest::mouseClick(albero->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(albero->viewport(), Qt::LeftButton, {}, r.center());
    }

    // Double-clicks a data row of the list.
    void doppioClicRiga(int riga) {
        FlexGrid* g = principale->Fg1;
        // Grid row numbers count the header as row 0, while model rows do not, so grid row 2 is
        // model row 1.
        const QModelIndex i = g->model()->index(riga - 1, 0);
        g->scrollTo(i);
        const QRect r = g->visualRect(i);
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }

    // The header row's texts, which are the column keys the lists use.
    QStringList intestazioni() const {
        QStringList h;
        for (int c = 0; c < principale->Fg1->Cols(); ++c)
            h << principale->Fg1->TextMatrix(0, c);
        return h;
    }
    // Every data row of one column, found by its key, from row 1 to the last.
    QStringList colonna(const QString& chiave) const {
        QStringList v;
        const int c = principale->Fg1->ColIndex(chiave);
        for (int r = 1; r < principale->Fg1->Rows(); ++r)
            v << principale->Fg1->TextMatrix(r, c);
        return v;
    }

    // VEN_Head documents belong to party 1 and may be highlighted. Any other head name goes to
    // ACQ_Head, for party 2, with no highlight column. The number is the id padded to six digits:
    // 7 becomes "000007".
    void documento(const QString& testa, int id, int tipo, const QDate& data, const QVariant& chiuso = 0,
                   const QVariant& evidenza = 0) {
        if (testa == QLatin1String("VEN_Head"))
            esegui(
                "INSERT INTO VEN_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
                "Chiuso, InEvidenza) VALUES (:id, :t, 1, :d, :n, :c, :e)",
                {{"id", id},
                 {"t", tipo},
                 {"d", data},
                 {"n", QString("%1").arg(id, 6, 10, QChar('0'))},
                 {"c", chiuso},
                 {"e", evidenza}});
        else
            esegui(
                "INSERT INTO ACQ_Head (IDDoc, TipoDocumento, IDAnagrafica, DataDocumento, NumeroDocumento, "
                "Chiuso) VALUES (:id, :t, 2, :d, :n, :c)",
                {{"id", id},
                 {"t", tipo},
                 {"d", data},
                 {"n", QString("%1").arg(id, 6, 10, QChar('0'))},
                 {"c", chiuso}});
    }
    // One row of a document, with its ordered and invoiced quantity; either may be NULL.
    void riga(const QString& righe, int idDoc, int idRiga, const QVariant& qta, const QVariant& fatturata) {
        esegui(QStringLiteral("INSERT INTO %1 (IDDoc, IDRiga, Qta, QtaFatturata) VALUES (:d, :r, :q, :f)")
                   .arg(righe),
               {{"d", idDoc}, {"r", idRiga}, {"q", qta}, {"f", fatturata}});
    }

    QPointer<Principale> principale;
    QStringList cartelleAperte;
};

// ---- load, tree, keyboard toggle ----

struct NodoAtteso {
    const char* chiave;
    const char* caption;
    const char* padre;
    // Icon index the main window stores under RuoloImmagine: 4 for the root, 2 for a closed group,
    // 3 for a leaf.
    int immagine;
};

// The whole tree in reading order, with the warehouse nodes MovMag and DisArt in their default
// places.
const NodoAtteso NodiAttesi[] = {
    {"Principale", "Menù principale", "", 4},
    {"Tab", "Tabelle", "", 2},
    {"AliIva", "Aliquote IVA", "Tab", 3},
    {"AnaArt", "Anagrafica articoli", "Tab", 3},
    {"SpeArt", "Specifiche articolo", "Tab", 3},
    {"AnaSer", "Anagrafica servizi", "Tab", 3},
    {"AnaCli", "Anagrafica clienti", "Tab", 3},
    {"AnaFor", "Anagrafica fornitori", "Tab", 3},
    {"AnaVet", "Anagrafica vettori", "Tab", 3},
    {"AnaAge", "Anagrafica agenti", "Tab", 3},
    {"AnaBan", "Anagrafica banche", "Tab", 3},
    {"CauTra", "Causali trasporto", "Tab", 3},
    {"UniMis", "Unità di misura", "Tab", 3},
    {"Deposi", "Depositi", "Tab", 3},
    {"ConPag", "Condizioni di pagamento", "Tab", 3},
    {"PiaCon", "Piano dei conti", "Tab", 3},
    {"CauCon", "Causali contabili", "Tab", 3},
    {"Distin", "Distinta base", "Tab", 3},
    {"Listin", "Listini", "Tab", 3},
    {"NumDoc", "Numerazione documenti", "Tab", 3},
    {"ParAzi", "Parametri azienda", "Tab", 3},
    {"Ope", "Gestione", "", 2},
    {"Offert", "Offerte", "Ope", 3},
    {"OrdCli", "Ordini da Cliente", "Ope", 3},
    {"OrdFor", "Ordini a Fornitore", "Ope", 3},
    {"DdtEme", "DDT a Cliente", "Ope", 3},
    {"DdtFor", "DDT a Fornitore", "Ope", 3},
    {"FatEme", "Fatture a Cliente", "Ope", 3},
    {"FatAcc", "Fatture accompagnatorie", "Ope", 3},
    {"NotCre", "Note Credito a Cliente", "Ope", 3},
    {"NotRic", "Note Credito da Fornitore", "Ope", 3},
    {"DdtRic", "DDT da Fornitore", "Ope", 3},
    {"FatRic", "Fatture da Fornitore", "Ope", 3},
    {"MovMag", "Movimenti magazzino", "Ope", 3},
    {"ScaAtt", "Scadenzario Clienti", "Ope", 3},
    {"ScaPas", "Scadenzario Fornitori", "Ope", 3},
    {"PriNot", "Prima nota", "Ope", 3},
    {"Docume", "Documenti", "Ope", 3},
    {"Sta", "Stampe", "", 2},
    {"DisArt", "Disponibilità articoli", "Sta", 3},
    {"FatCli", "Fatturato per cliente", "Sta", 3},
    {"FatFor", "Fatturato per fornitore", "Sta", 3},
    {"SitOrdCli", "Situazione Ordini da Cliente", "Sta", 3},
    {"SitOrdFor", "Situazione Ordini a Fornitore", "Sta", 3},
    {"POrdFo", "Proposta Ord. Fornitore", "Sta", 3},
    {"SitAge", "Situazione Agenti", "Sta", 3},
    {"RieIva", "Riepilogo IVA", "Sta", 3},
    {"DetDdtE", "Dettaglio DDT Emessi", "Sta", 3},
    {"SchCon", "Scheda contabile", "Sta", 3},
    {"StaEti", "Stampa etichette", "Sta", 3},
    {"OpeDif", "Operazioni differite", "Sta", 3},
};

// The tree as the user reads it: "parent/key=caption(image)" in order.
QStringList alberoLetto(QTreeWidget* t) {
    // Walks the tree depth first, writing each node after its parent and before its children. A
    // top-level node has an empty parent part, so the list reads "/Tab=Tabelle(2)",
    // "Tab/AliIva=Aliquote IVA(3)", and so on.
    QStringList v;
    // A std::function is used so the lambda can call itself for the children.
    std::function<void(QTreeWidgetItem*, const QString&)> visita = [&](QTreeWidgetItem* n,
                                                                       const QString& padre) {
        const QString chiave = n->data(0, Principale::RuoloChiave).toString();
        v << QStringLiteral("%1/%2=%3(%4)")
                 .arg(padre, chiave, n->text(0))
                 .arg(n->data(0, Principale::RuoloImmagine).toInt());
        for (int i = 0; i < n->childCount(); ++i)
            visita(n->child(i), chiave);
    };
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        visita(t->topLevelItem(i), QString());
    return v;
}

// With magazzino false the two warehouse nodes are left out. With magazzinoInFondo they are also
// left out of their usual places and added at the end of their groups, which is where the Alt+F11
// toggle puts them back.
QStringList alberoAtteso(bool magazzino, bool magazzinoInFondo = false) {
    QStringList v;
    for (const NodoAtteso& n : NodiAttesi) {
        const QString chiave = QString::fromLatin1(n.chiave);
        const bool daMagazzino = chiave == QLatin1String("MovMag") || chiave == QLatin1String("DisArt");
        if (daMagazzino && (!magazzino || magazzinoInFondo))
            continue;
        v << QStringLiteral("%1/%2=%3(%4)")
                 .arg(n.padre, chiave, QString::fromUtf8(n.caption))
                 .arg(n.immagine);
    }
    if (magazzinoInFondo) {
        // Toggled back on: each at the end of its group.
        v.insert(v.indexOf(QStringLiteral("/Sta=Stampe(2)")),
                 QStringLiteral("Ope/MovMag=Movimenti magazzino(3)"));
        v << QStringLiteral("Sta/DisArt=Disponibilità articoli(3)");
    }
    return v;
}

TEST_P(PrincipaleProva, DopoIlLoginAlberoIntestazioneENumerazioneDellAnno) {
    const int anno = QDate::currentDate().year();
    DatabaseImpostazioni::creaSeManca();
    // Registers the test database in the settings database so the login window's combo lists it.
    DatabaseImpostazioni::registraDatabase(db->parametri().database, "Ditta di prova", db->parametri().server,
                                           db->parametri().utente);
    // The login opens the main window through this hook, which lets the test keep a pointer to it.
    Avvio::impostaApriPrincipale([this] {
        principale = new Principale();
        principale->show();
    });
    RisposteProva risposte;
    auto* login = new Login();
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
    QCoreApplication::processEvents();
    login->Form_Activate();
    const int i = login->Combo2->findText(db->parametri().database);
    ASSERT_GE(i, 0);
    login->Combo2->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand, as the user's
    // choice would emit it.
    emit login->Combo2->activated(i);
    login->Command1->click();

    ASSERT_FALSE(principale.isNull());
    // A clean login asks nothing.
    EXPECT_TRUE(risposte.richieste.isEmpty());
    EXPECT_EQ(principale->objectName(), "principale");
    EXPECT_EQ(principale->windowTitle(),
              "Corvella " + Avvio::versioneBreve() + " - Quintaris Software / " + db->parametri().database);
    EXPECT_TRUE(principale->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(InfoSistema.startsWith("OS:")) << InfoSistema.toStdString();
    EXPECT_EQ(principale->Text1->text(), "Menù Principale");
    EXPECT_FALSE(principale->Fg1->isVisible());
    EXPECT_TRUE(principale->OpzioneAttiva.isEmpty());

    // Warehouse nodes show by default, and every group starts closed.
    EXPECT_EQ(alberoLetto(principale->TreeView1), alberoAtteso(true));
    for (const char* g : {"Principale", "Tab", "Ope", "Sta"}) {
        EXPECT_EQ(principale->TreeView1->indexOfTopLevelItem(principale->Nodo(g)) >= 0, true) << g;
        EXPECT_FALSE(principale->Nodo(g)->isExpanded()) << g;
    }
    EXPECT_EQ(principale->Nodo("Principale")->childCount(), 0);

    // The current year's numbering row, every counter 0.
    const QString contatori =
        "\"1_Offerte\" + \"2_OrdiniDaCliente\" + \"3_DDTEmessi\" + \"4_FattureEmesse\" + "
        "\"22_FattureAccompagnatorie\" + \"5_NoteCredito\" + \"11_OrdiniAFornitore\" + "
        "\"13_DDTAFornitore\" + MovMagCar + MovMagScar + MovMagScon + MovMagCPF + Protocollo";
    const QVariant somma =
        valore("SELECT " + contatori + " AS s FROM TAB_Numerazioni WHERE Anno = :a", "s", {{"a", anno}});
    // An invalid value would mean the current year's row was never made.
    ASSERT_TRUE(somma.isValid());
    EXPECT_EQ(somma.toInt(), 0);
    EXPECT_TRUE(
        valore("SELECT Utente FROM TAB_Numerazioni WHERE Anno = :a", "Utente", {{"a", anno}}).isNull());
}

// Inserting the current year again leaves its counters alone (17 invoices stays 17). Only the new
// 2031 row is added, making two rows.
TEST_P(PrincipaleProva, NumerazioneDellAnnoNonToccaUnaRigaEsistente) {
    esegui("INSERT INTO TAB_Numerazioni (Anno, \"4_FattureEmesse\", Protocollo) VALUES (:a, 17, 3)",
           {{"a", QDate::currentDate().year()}});
    apri();
    principale->InsNumerazioneAnno("2031");
    principale->InsNumerazioneAnno(QString::number(QDate::currentDate().year()));
    EXPECT_EQ(valore("SELECT COUNT(*) AS n FROM TAB_Numerazioni", "n").toInt(), 2);
    EXPECT_EQ(valore("SELECT \"4_FattureEmesse\" AS n FROM TAB_Numerazioni WHERE Anno = :a", "n",
                     {{"a", QDate::currentDate().year()}})
                  .toInt(),
              17);
    // The counters of a new year's row start at 0.
    EXPECT_EQ(valore("SELECT MovMagCPF AS n FROM TAB_Numerazioni WHERE Anno = 2031", "n").toInt(), 0);
    // The first invoice of a new year is number 1.
    EXPECT_EQ(form.ProssimoNumero(2031, "4_FattureEmesse"), 1);
}

TEST_P(PrincipaleProva, InterruttoriDeiParametriAlCaricamento) {
    struct Caso {
        QVariant creaAutomPC, dispCompl;
        bool magazzino;
        const char* captionFatAcc;
    };
    // CreaAutomPC 0 shows the warehouse nodes and 1 hides them. VisualizzaDispComplMenu 1 renames
    // the accompanying-invoice node "Ricevute fiscali".
    for (const Caso& c :
         {Caso{0, 1, true, "Ricevute fiscali"}, Caso{1, 0, false, "Fatture accompagnatorie"}}) {
        SCOPED_TRACE(c.creaAutomPC.toString().toStdString());
        parametro("CreaAutomPC", c.creaAutomPC);
        parametro("VisualizzaDispComplMenu", c.dispCompl);
        apri();
        QStringList atteso = alberoAtteso(c.magazzino);
        atteso.replaceInStrings("Fatture accompagnatorie", c.captionFatAcc);
        EXPECT_EQ(alberoLetto(principale->TreeView1), atteso);
        EXPECT_EQ(principale->captionFatAcc(), c.captionFatAcc);
        // Deleted so the next case loads a fresh window with the new parameters.
        delete principale.data();
    }
}

TEST_P(PrincipaleProva, AltF11MostraENascondeINodiDiMagazzino) {
    // Each press flips both the tree and the stored parameter. Starting hidden (1): the first
    // press shows the nodes at the ends of their groups and stores 0, and the second hides them
    // and stores 1. Starting shown (0): hide with 1, then show at the ends with 0.
    for (const bool nascostiAllInizio : {true, false}) {
        SCOPED_TRACE(nascostiAllInizio);
        parametro("CreaAutomPC", nascostiAllInizio ? 1 : 0);
        apri();
        const QStringList iniziale = alberoLetto(principale->TreeView1);
        auto creaAutomPC = [this] {
            return valore("SELECT CreaAutomPC FROM TAB_ParametriAzienda", "CreaAutomPC").toInt();
        };

        // Keys other than Alt+F11 change nothing.
        QTest::keyClick(principale->TreeView1, Qt::Key_F11);
        // Ctrl added to Alt does not count: only Alt alone toggles.
        QTest::keyClick(principale->TreeView1, Qt::Key_F11, Qt::AltModifier | Qt::ControlModifier);
        EXPECT_EQ(alberoLetto(principale->TreeView1), iniziale);

        QTest::keyClick(principale->TreeView1, Qt::Key_F11, Qt::AltModifier);
        if (nascostiAllInizio) {
            EXPECT_EQ(alberoLetto(principale->TreeView1), alberoAtteso(true, true));
            EXPECT_EQ(creaAutomPC(), 0);
        } else {
            EXPECT_EQ(alberoLetto(principale->TreeView1), alberoAtteso(false));
            EXPECT_EQ(creaAutomPC(), 1);
        }
        QTest::keyClick(principale->TreeView1, Qt::Key_F11, Qt::AltModifier);
        if (nascostiAllInizio) {
            EXPECT_EQ(alberoLetto(principale->TreeView1), iniziale);
            EXPECT_EQ(creaAutomPC(), 1);
        } else {
            EXPECT_EQ(alberoLetto(principale->TreeView1), alberoAtteso(true, true));
            EXPECT_EQ(creaAutomPC(), 0);
        }
        delete principale.data();
    }
}

TEST_P(PrincipaleProva, NascondereIMovimentiToglieLaLoroListaDalloSchermo) {
    esegui("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, NumDoc) VALUES (1, 'CAR', :d, '000001')",
           {{"d", QDate::currentDate()}});
    apri();
    doppioClic("MovMag");
    ASSERT_TRUE(principale->Fg1->isVisible());
    // The warehouse list is on screen when its node goes, so the grid is hidden and the caption
    // box is emptied.
    QTest::keyClick(principale->Fg1, Qt::Key_F11, Qt::AltModifier);
    EXPECT_EQ(principale->Nodo("MovMag"), nullptr);
    EXPECT_FALSE(principale->Fg1->isVisible());
    EXPECT_TRUE(principale->Text1->text().isEmpty());
}

// ---- the lists of the nodes ----

class ListePrincipale : public PrincipaleProva {
protected:
    // Seeds at least one row for every list node, with documents dated today so the year limit
    // keeps them.
    void SetUp() override {
        PrincipaleProva::SetUp();
        const QDate oggi = QDate::currentDate();
        for (
            const char* s : {
                "INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Aliquota 22', 22)",
                "INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('10', 'Aliquota 10', 10)",
                "INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('@#[]', 'riservata', 0)",
                "INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione) VALUES ('ART1', 1, 'Vite')",
                "INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione) VALUES ('ART2', 1, "
                "'Bullone')",
                "INSERT INTO MAG_AnagArticoli (CodArt, TipoArticolo, Descrizione) VALUES ('SER1', 2, "
                "'Montaggio')",
                "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (1, 'Rossi Spa', "
                "1)",
                "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Fornitore) VALUES (2, 'Bianchi "
                "Srl', 1)",
                "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Vettore) VALUES (3, 'Verdi "
                "Trasporti', 1)",
                "INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Agente) VALUES (4, 'AG01', 1)",
                "INSERT INTO TAB_Anagrafiche (IDAnagrafica) VALUES (5)",
                "INSERT INTO TAB_AnagClienti (IDAnagrafica, CodConto) VALUES (1, '1.001')",
                "INSERT INTO TAB_AnagFornitori (IDAnagrafica, CodConto) VALUES (2, '2.001')",
                "INSERT INTO TAB_AnagAgenti (IDAnagrafica, Descrizione) VALUES (4, 'Agente Nord')",
                "INSERT INTO TAB_AbiCab (IDAbiCab, Descrizione) VALUES (1, 'Banca Uno')",
                "INSERT INTO TAB_AbiCab (IDAbiCab, Descrizione) VALUES (2, '@#[]*§')",
                "INSERT INTO TAB_CausaliTrasporto (CodCauTrasporto, Descrizione) VALUES ('VEN', 'Vendita')",
                "INSERT INTO MAG_UnitaMisura (CodUnMis, Descrizione) VALUES ('PZ', 'Pezzi')",
                "INSERT INTO MAG_UnitaMisura (CodUnMis, Descrizione) VALUES ('KG', 'Chilogrammi')",
                "INSERT INTO MAG_Depositi (CodDep, Descrizione, Predefinito) VALUES ('DEP1', 'Sede', 1)",
                "INSERT INTO TAB_CondizioniPagamentoHead (CodPagamento, Descrizione, NrRate) VALUES ('RD30', "
                "'Rimessa 30 gg', 1)",
                "INSERT INTO TAB_PianoDeiConti (CodConto, Descrizione, TipoConto) VALUES ('@#[]', "
                "'riservato', 0)",
                "INSERT INTO Distinta_Head (CodDistinta, Descrizione) VALUES ('DB1', 'Kit')",
                "INSERT INTO Distinta_Head (CodDistinta, Descrizione) VALUES ('DB2', '@#[]*§')",
                "INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino) VALUES ('L1', 'Base', 1)",
                "INSERT INTO TAB_Listini (CodListino, Descrizione, TipoListino) VALUES ('', 'senza codice', "
                "1)",
                "INSERT INTO TAB_Numerazioni (Anno) VALUES (2019)",
                "INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, NrRata, ImportoDare, "
                "ImportoAvere, IDTipologiaPagamento) VALUES (1, 1, 1, 1, 100, 0, 1)",
                "INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, NrRata, ImportoDare, "
                "ImportoAvere) VALUES (2, 1, 1, 2, 50, 50)",
                "INSERT INTO Scadenze (IDScadenza, TipoAnagrafica, IDAnagrafica, NrRata, ImportoDare, "
                "ImportoAvere) VALUES (3, 2, 2, 1, 0, 80)",
            })
            esegui(QString::fromUtf8(s));
        // Sales ids 1 to 7 get types 1, 2, 3, 13, 4, 22 and 5, and purchase ids 8 to 11 get 11,
        // 12, 25 and 13. So the sales type 13 is id 4, the purchase type 13 is id 11, and the type
        // 4 invoice is id 5.
        int id = 1;
        for (int tipo : {1, 2, 3, 13, 4, 22, 5})
            documento("VEN_Head", id++, tipo, oggi);
        for (int tipo : {11, 12, 25, 13})
            documento("ACQ_Head", id++, tipo, oggi);
        esegui("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, NumDoc, IDAnagrafica) VALUES "
               "(1, 'CAR', :d, '000001', 2)",
               {{"d", oggi}});
        esegui(
            "INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, NumDoc) VALUES (2, 'VEND', :d, '000001')",
            {{"d", oggi}});
        // Three prima nota heads: a manual entry, one tied to document 5, and a bare id.
        esegui("INSERT INTO PrimaNota_Head (IDPrimaNota, CodCausale, DataRegistrazione, DataDocumento, Protocollo) "
               "VALUES (1, 'INC', :d, :d, '000001')",
               {{"d", oggi}});
        esegui("INSERT INTO PrimaNota_Head (IDPrimaNota, CodCausale, DataDocumento, Protocollo, IDDoc) "
               "VALUES (2, 'FE', :d, '0', 5)",
               {{"d", oggi}});
        esegui("INSERT INTO PrimaNota_Head (IDPrimaNota) VALUES (3)");
    }
};

struct ListaAttesa {
    const char* chiave;
    const char* colonne;
    int righe;
};

// Each node's column keys in order and its data row count for the seeded data. Some seeded rows
// are left out of their list: three VAT rows are inserted but two are listed.
const ListaAttesa ListeAttese[] = {
    {"AliIva", "Codice,Descrizione,%AliquotaIVA", 2},
    {"AnaArt", "Codice,Descrizione,UnMis,CodIVA,Lotti,MateriaPrima,NoMovMag,CodCatMerceologica", 2},
    {"AnaSer", "Codice,Descrizione,UnMis,CodIVA,Lotti,NoMovMag,CodCatMerceologica", 1},
    {"AnaCli",
     "RagioneSociale,RagioneSocialeAgg,PartitaIva,CodiceFiscale,CodConto,Indirizzo,Città,CAP,Provincia,"
     "Telefono,"
     "IdAnagrafica",
     1},
    {"AnaFor",
     "RagioneSociale,RagioneSocialeAgg,PartitaIva,CodiceFiscale,CodConto,Indirizzo,Città,CAP,Provincia,"
     "Telefono,"
     "IdAnagrafica",
     1},
    {"AnaVet", "RagioneSociale,PartitaIva,CodiceFiscale,Indirizzo,Città,CAP,Provincia,Telefono,IdAnagrafica",
     1},
    {"AnaAge",
     "CodAgente,Descrizione,SubAgente,Perc1,Perc2,Indirizzo,Città,CAP,Provincia,Telefono,IdAnagrafica", 1},
    {"AnaBan", "IDAbiCab,Descrizione,Citta,Indirizzo,CodAbi,CodCab", 1},
    {"CauTra", "Codice,Descrizione", 1},
    {"UniMis", "Codice,Descrizione", 2},
    {"Deposi", "Codice,Descrizione,Predefinito", 1},
    {"ConPag", "CodPagamento,Descrizione,NumeroRate,SpeseIncasso,TipoGestioneIVA", 1},
    {"PiaCon", "CodConto,Descrizione,Livello", 2},
    {"CauCon", "CodCausale,Descrizione", 3},
    {"Distin", "CodDistinta,Descrizione,TotaleDistinta,Annotazioni", 1},
    {"Listin", "Codice,Descrizione,TipoListino,UltVariazione,ListinoIvato,ListinoBloccato", 1},
    {"NumDoc",
     "Anno,Offerte,OrdiniDaCliente,DDTEmessi,FattureEmesse,FattureAccompagnatorie,NoteCredito,"
     "OrdiniAFornitore,"
     "DDTAFornitore,MovMagCar,MovMagScar,MovMagScon,Protocollo",
     2},
    {"ParAzi", "RagioneSociale,PartitaIva,CodiceFiscale,Indirizzo,Città,CAP,Provincia,Telefono", 1},
    {"Offert", "RagioneSociale,DataDocumento,NumeroDocumento,TipoDoc,Chiuso,IDDoc,Commento", 1},
    {"OrdCli",
     "RagioneSociale,DataDocumento,NumeroDocumento,TipoDoc,Chiuso,InEvidenza,IDDoc,IdNoteArticoli,Commento",
     1},
    {"OrdFor", "RagioneSociale,DataDocumento,NumeroDocumento,TipoDoc,Chiuso,IDDoc,Commento", 1},
    {"DdtEme", "RagioneSociale,DataDocumento,NumeroDocumento,Suffisso,TipoDoc,Chiuso,IDDoc,Commento", 1},
    {"DdtFor", "RagioneSociale,DataDocumento,NumeroDocumento,TipoDoc,Chiuso,IDDoc,Commento", 1},
    {"FatEme", "RagioneSociale,DataDocumento,NumeroDocumento,TipoDoc,IDDoc,Commento", 1},
    {"FatAcc", "RagioneSociale,DataDocumento,NumeroDocumento,TipoDoc,IDDoc,Commento", 1},
    {"NotCre", "RagioneSociale,DataDocumento,NumeroDocumento,TipoDoc,IDDoc,Commento", 1},
    {"NotRic", "RagioneSociale,DataDocumento,NumeroDocumento,TipoDoc,IDDoc,Commento", 1},
    {"DdtRic", "RagioneSociale,DataDocumento,NumeroDocumento,TipoDoc,Chiuso,IDDoc,Commento", 1},
    {"FatRic", "RagioneSociale,DataDocumento,NumeroDocumento,TipoDoc,IDDoc,Commento", 1},
    {"MovMag",
     "Causale,DataDocumento,NumeroDocumento,RagioneSociale,TOTMovimento,Deposito,Commento,IDAnag,IDMovMag",
     1},
    {"ScaAtt",
     "RagioneSociale,DataScadenza,Rata,ImportoDare,ImportoAvere,Pagamento,DataDocumento,NumeroDocumento,"
     "Conto,"
     "Annotazioni,IDAnag",
     1},
    {"ScaPas",
     "RagioneSociale,DataScadenza,Rata,ImportoDare,ImportoAvere,Pagamento,DataDocumento,NumeroDocumento,"
     "Conto,"
     "Annotazioni,IDAnag",
     1},    // The manual entry only: neither the generated one nor a reservation.
    {"PriNot", "CodCausale,DataDocumento,NumeroDocumento,Protocollo,Commento,Riferimento,IDPrimaNota", 1},
};

TEST_P(ListePrincipale, OgniNodoMostraLaSuaListaConLeSueIntestazioni) {
    // One year online keeps every seeded document, since all are dated today.
    parametro("AnniInLinea", 1);
    RisposteProva risposte;
    apri();
    for (const ListaAttesa& l : ListeAttese) {
        SCOPED_TRACE(l.chiave);
        doppioClic(l.chiave);
        const QString caption = principale->Nodo(l.chiave)->text(0);
        // The node's caption becomes both the active option and the caption box.
        EXPECT_EQ(principale->OpzioneAttiva, caption);
        EXPECT_EQ(principale->Text1->text(), caption);
        ASSERT_TRUE(principale->Fg1->isVisible());
        EXPECT_FALSE(principale->Image1->isVisible());
        EXPECT_EQ(intestazioni().join(','), QString::fromUtf8(l.colonne));
        EXPECT_EQ(principale->Fg1->Rows() - 1, l.righe);
        // A message box raised while a node loads fails that node by its title and text. The list
        // is then cleared for the next node.
        for (const auto& r : risposte.richieste)
            ADD_FAILURE() << r.titolo.toStdString() << ": " << r.testo.toStdString();
        risposte.richieste.clear();
    }
    // Kinds and families: the lists of 13 read the sales or the purchase table as their node says.
    doppioClic("DdtFor");
    // The type 13 node DdtFor reads the sales table (id 4), while FatRic reads purchases (id 11).
    EXPECT_EQ(colonna("TipoDoc"), QStringList{"13"});
    EXPECT_EQ(colonna("IDDoc"), QStringList{"4"});
    doppioClic("FatRic");
    EXPECT_EQ(colonna("IDDoc"), QStringList{"11"});
    // The customer orders keep their notes column, hidden.
    doppioClic("OrdCli");
    // The notes column stays in the grid but hidden, while Commento is shown.
    EXPECT_TRUE(principale->Fg1->ColHidden(principale->Fg1->ColIndex("IdNoteArticoli")));
    EXPECT_FALSE(principale->Fg1->ColHidden(principale->Fg1->ColIndex("Commento")));
}

TEST_P(ListePrincipale, RadiceEGruppiRicaricanoLUltimaListaSenzaCambiarla) {
    RisposteProva risposte;
    apri();
    // Before any list is loaded, a group only sets the caption and opens. Its icon goes from 2 to
    // 1 while open.
    doppioClic("Ope"); // right after the start: only the caption box changes
    EXPECT_EQ(principale->Text1->text(), "Gestione");
    EXPECT_FALSE(principale->Fg1->isVisible());
    EXPECT_TRUE(principale->OpzioneAttiva.isEmpty());
    EXPECT_TRUE(principale->Nodo("Ope")->isExpanded());
    EXPECT_EQ(principale->Nodo("Ope")->data(0, Principale::RuoloImmagine).toInt(), 1);

    doppioClic("Offert");
    // The offer inserted after the load shows up, because the group reloads the last list query:
    // two rows now. The active option is still the offers.
    documento("VEN_Head", 50, 1, QDate::currentDate());
    doppioClic("Ope"); // closes the group and reloads the offers, new one included
    EXPECT_EQ(principale->Text1->text(), "Gestione");
    EXPECT_EQ(principale->OpzioneAttiva, "Offerte");
    EXPECT_EQ(principale->Fg1->Rows() - 1, 2);
    EXPECT_FALSE(principale->Nodo("Ope")->isExpanded());
    EXPECT_EQ(principale->Nodo("Ope")->data(0, Principale::RuoloImmagine).toInt(), 2);

    doppioClic("Tab");
    // After Tab was opened, the root closes every group.
    doppioClic("Principale"); // the root closes every group
    for (const char* g : {"Tab", "Ope", "Sta"})
        EXPECT_FALSE(principale->Nodo(g)->isExpanded()) << g;
    EXPECT_TRUE(risposte.richieste.isEmpty());
}

TEST_P(ListePrincipale, AnniInLineaLimitaDocumentiEMovimenti) {
    const int anno = QDate::currentDate().year();
    // Three invoices from earlier years, plus a movement two years back, so the limits have
    // something to cut.
    documento("VEN_Head", 31, 4, QDate(anno - 1, 12, 31));
    documento("VEN_Head", 32, 4, QDate(anno - 1, 1, 1));
    documento("VEN_Head", 33, 4, QDate(anno - 2, 12, 31));
    esegui("INSERT INTO MAG_Head (IDMovMag, CodCausale, DataDoc, NumDoc) VALUES (3, 'SCAR', :d, '000002')",
           {{"d", QDate(anno - 2, 6, 1)}});
    struct Caso {
        QVariant anni;
        QStringList fatture;
        int movimenti;
        bool errore;
    };
    // Newest first; a NULL setting is reported at load and every year is listed.
    for (const Caso& c :
         {Caso{2, {"5", "31", "32"}, 1, false}, Caso{1, {"5"}, 1, false},
          Caso{0, {"5", "31", "32", "33"}, 2, false}, Caso{QVariant(), {"5", "31", "32", "33"}, 2, true}}) {
        SCOPED_TRACE(c.anni.toString().toStdString());
        parametro("AnniInLinea", c.anni);
        RisposteProva risposte;
        apri();
        ASSERT_EQ(risposte.richieste.size(), c.errore ? 1 : 0);
        if (c.errore) {
            // The NULL setting is reported in the message form the program uses for its runtime
            // errors, naming the procedure and the form.
            EXPECT_EQ(risposte.richieste[0].testo,
                      "Error 94 (Invalid use of Null) in procedure Form_Load line: 0 of Form principale");
        }
        // No filter text exactly when the limit reads as 0.
        EXPECT_EQ(principale->filtroAnni().isEmpty(), c.anni.toInt() == 0);
        if (c.anni.toInt() != 0) {
            EXPECT_EQ(principale->dataFiltroAnni(), QDate(anno - c.anni.toInt() + 1, 1, 1));
        }
        doppioClic("FatEme");
        // Newest first: id 5 (today), then 31, 32 and 33 as far as the limit allows.
        EXPECT_EQ(colonna("IDDoc"), c.fatture);
        doppioClic("MovMag");
        EXPECT_EQ(principale->Fg1->Rows() - 1, c.movimenti);
        delete principale.data();
    }
}

TEST_P(ListePrincipale, NodiCheApronoUnaFinestraOLaCartellaDocumenti) {
    int create = 0;
    // Counts each time a window is built, so the test can tell a fresh window from one shown
    // again.
    RegistroFinestre::registra("FatturatoCliente", [&] {
        ++create;
        auto* w = new ReportProva();
        w->setObjectName("FatturatoCliente");
        return w;
    });
    RegistroFinestre::registra("RiepilogoIva", [&] {
        ++create;
        return new ReportProva();
    });
    RisposteProva risposte;
    apri();
    doppioClic("AliIva");
    ASSERT_TRUE(principale->Fg1->isVisible());

    doppioClic("FatCli");
    auto* primo = qobject_cast<ReportProva*>(RegistroFinestre::aperta("FatturatoCliente"));
    ASSERT_NE(primo, nullptr);
    EXPECT_TRUE(primo->isVisible());
    // The node sets the window's Tipo property, hides the grid, and clears the active option while
    // its caption still shows.
    EXPECT_EQ(primo->Tipo, "Cliente");
    EXPECT_FALSE(principale->Fg1->isVisible());
    EXPECT_TRUE(principale->OpzioneAttiva.isEmpty());
    EXPECT_EQ(principale->Text1->text(), "Fatturato per cliente");

    // A window "closed first" starts afresh; the others are only shown again.
    QPointer<ReportProva> vecchio(primo);
    // The same window class for the other side: the old instance is destroyed and a new one is
    // built with Fornitore.
    doppioClic("FatFor");
    EXPECT_TRUE(vecchio.isNull());
    auto* secondo = qobject_cast<ReportProva*>(RegistroFinestre::aperta("FatturatoCliente"));
    ASSERT_NE(secondo, nullptr);
    EXPECT_EQ(secondo->Tipo, "Fornitore");
    doppioClic("RieIva");
    QWidget* riepilogo = RegistroFinestre::aperta("RiepilogoIva");
    // A second double-click shows the same instance again, so across three window opens there are
    // three builds in all.
    doppioClic("RieIva");
    EXPECT_EQ(RegistroFinestre::aperta("RiepilogoIva"), riepilogo);
    EXPECT_EQ(create, 3);

    // A refresh asked by a record window after a window node reloads nothing.
    principale->EVENTITreeView();
    EXPECT_FALSE(principale->Fg1->isVisible());

    // A window nobody registered yet opens nothing and reports nothing.
    doppioClic("StaEti");
    EXPECT_TRUE(principale->OpzioneAttiva.isEmpty());

    // The Documenti node opens a folder whose path ends in /Documenti, and touches neither the
    // list nor the active option.
    doppioClic("Docume");
    ASSERT_EQ(cartelleAperte.size(), 1);
    EXPECT_TRUE(cartelleAperte[0].endsWith("/Documenti")) << cartelleAperte[0].toStdString();
    EXPECT_TRUE(principale->OpzioneAttiva.isEmpty());
    EXPECT_TRUE(risposte.richieste.isEmpty());
}

TEST_P(ListePrincipale, ScadenzarioVuotoApreLaFinestraSulPrimoCliente) {
    // Settling every customer schedule leaves the customer list empty: only the header row
    // remains.
    esegui("UPDATE Scadenze SET ImportoAvere = ImportoDare WHERE TipoAnagrafica = 1");
    esegui("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (9, 'Neri', 1)");
    FinestraProva* scad = nullptr;
    RegistroFinestre::registra("ScadenzarioAttivo", [&] {
        scad = new FinestraProva("ScadenzarioAttivo", "TAB_Anagrafiche", "RagioneSociale");
        return scad;
    });
    RisposteProva risposte;
    apri();
    doppioClic("ScaAtt");
    EXPECT_EQ(principale->Fg1->Rows(), 1);
    ASSERT_NE(scad, nullptr);
    // The window opens on party 1 even though 'Neri', also a customer, sorts before it by name.
    EXPECT_EQ(scad->ID.toString(), "1");
    EXPECT_EQ(scad->caricati, QStringList{"Rossi Spa"});
    EXPECT_TRUE(scad->isVisible());
    EXPECT_TRUE(risposte.richieste.isEmpty());
}

// ---- closed documents ----

TEST_P(PrincipaleProva, DocumentiEvasiChiusiEColorati) {
    const QDate oggi = QDate::currentDate();
    // Offers: sums decide (10/12 + 5/3 = 15/15), no rows stays open, zeros close, NULLs stay open.
    documento("VEN_Head", 1, 1, oggi.addDays(-1), 0);
    riga("VEN_Rows", 1, 1, 10, 12);
    riga("VEN_Rows", 1, 2, 5, 3);
    documento("VEN_Head", 2, 1, oggi.addDays(-2), 1);
    documento("VEN_Head", 3, 1, oggi.addDays(-3), 0);
    riga("VEN_Rows", 3, 1, 0, 0);
    documento("VEN_Head", 4, 1, oggi.addDays(-4), 1);
    riga("VEN_Rows", 4, 1, QVariant(), QVariant());
    documento("VEN_Head", 5, 1, oggi.addDays(-5), 1);
    riga("VEN_Rows", 5, 1, 4, 1);
    // Customer orders: closed and highlighted ends yellow, open and highlighted yellow.
    documento("VEN_Head", 6, 2, oggi.addDays(-1), 0, 1);
    riga("VEN_Rows", 6, 1, 2, 2);
    documento("VEN_Head", 7, 2, oggi.addDays(-2), 0, 1);
    riga("VEN_Rows", 7, 1, 2, 0);
    documento("VEN_Head", 8, 2, oggi.addDays(-3), 0, 0);
    riga("VEN_Rows", 8, 1, 2, 2);
    // Never touched: delivery notes to suppliers and invoices.
    documento("VEN_Head", 9, 13, oggi, 1);
    riga("VEN_Rows", 9, 1, 2, 0);
    documento("VEN_Head", 10, 4, oggi, 0);
    riga("VEN_Rows", 10, 1, 2, 2);
    // Purchase family: supplier orders and received delivery notes.
    documento("ACQ_Head", 20, 11, oggi, 0);
    riga("ACQ_Rows", 20, 1, 3, 3);
    documento("ACQ_Head", 21, 12, oggi.addDays(-1), 1);
    riga("ACQ_Rows", 21, 1, 3, 1);

    // Reads the stored Chiuso flag, so each check sees what the list load wrote.
    auto chiuso = [this](const QString& testa, int id) {
        return valore(QStringLiteral("SELECT Chiuso FROM %1 WHERE IDDoc = :id").arg(testa), "Chiuso",
                      {{"id", id}})
            .toInt();
    };
    RisposteProva risposte;
    apri();
    // Opening the offers list rewrites the flags of the whole sales family, orders included. Types
    // 13 and 4 are left as stored.
    doppioClic("Offert");
    EXPECT_EQ(chiuso("VEN_Head", 1), 1);
    EXPECT_EQ(chiuso("VEN_Head", 2), 0);
    EXPECT_EQ(chiuso("VEN_Head", 3), 1);
    EXPECT_EQ(chiuso("VEN_Head", 4), 0);
    EXPECT_EQ(chiuso("VEN_Head", 5), 0);
    EXPECT_EQ(chiuso("VEN_Head", 6), 1); // the whole family at once
    EXPECT_EQ(chiuso("VEN_Head", 9), 1);
    EXPECT_EQ(chiuso("VEN_Head", 10), 0);
    EXPECT_EQ(chiuso("ACQ_Head", 20), 0); // the other family waits for its own lists

    // Rows 1..5 are offers 1..5 (newest first): green on every cell of the closed ones.
    FlexGrid* g = principale->Fg1;
    ASSERT_EQ(colonna("IDDoc"), (QStringList{"1", "2", "3", "4", "5"}));
    for (int r = 1; r < g->Rows(); ++r)
        for (int c = 0; c < g->Cols(); ++c) {
            // Rows 1 and 3 are offers 1 and 3, the two that close. Every other cell must not be
            // green.
            const bool verde = r == 1 || r == 3;
            EXPECT_EQ(g->CellBackColor(r, c) == Verde, verde) << r << "," << c;
        }

    doppioClic("OrdCli");
    ASSERT_EQ(colonna("IDDoc"), (QStringList{"6", "7", "8"}));
    for (int c = 0; c < g->Cols(); ++c) {
        // Highlight wins: order 6 is closed and order 7 open, yet both are yellow. Only the
        // closed, unhighlighted order 8 is green.
        EXPECT_EQ(g->CellBackColor(1, c), Giallo);
        EXPECT_EQ(g->CellBackColor(2, c), Giallo);
        EXPECT_EQ(g->CellBackColor(3, c), Verde);
    }

    // Loading the received notes settles the purchase family: order 20 (3 of 3) closes and note 21
    // (1 of 3) reopens. Only note 21, of type 12, is listed, and it is not green.
    doppioClic("DdtRic");
    EXPECT_EQ(chiuso("ACQ_Head", 20), 1);
    EXPECT_EQ(chiuso("ACQ_Head", 21), 0);
    ASSERT_EQ(colonna("IDDoc"), QStringList{"21"});
    EXPECT_NE(g->CellBackColor(1, 0), Verde);

    // Delivery notes to suppliers show the flag as stored, without colours.
    doppioClic("DdtFor");
    EXPECT_EQ(colonna("Chiuso"), QStringList{"1"});
    EXPECT_NE(g->CellBackColor(1, 0), Verde);
    EXPECT_TRUE(risposte.richieste.isEmpty());
}

TEST_P(PrincipaleProva, LeRigheLetteDopoSonoColorateAncheLoro) {
    // Fifty documents more than one page. The odd ids are fully invoiced (1 of 1), so they close,
    // and the even ones (0 of 1) stay open.
    const int n = ElencoPaginato::Pagina + 50;
    for (int id = 1; id <= n; ++id) {
        documento("VEN_Head", id, 1, QDate::currentDate().addDays(-id));
        riga("VEN_Rows", id, 1, 1, id % 2); // odd documents are closed
    }
    apri();
    doppioClic("Offert");
    FlexGrid* g = principale->Fg1;
    ASSERT_EQ(g->Rows() - 1, ElencoPaginato::Pagina);
    // Pulls in the remaining pages the way scrolling would, until the model has nothing left to
    // fetch.
    while (g->model()->canFetchMore({}))
        g->model()->fetchMore({});
    ASSERT_EQ(g->Rows() - 1, n);
    // Rows on both sides of the page boundary and the last row are checked on the last column.
    // Rows read later must be coloured just like the first page.
    for (int r : {1, 2, ElencoPaginato::Pagina + 1, ElencoPaginato::Pagina + 2, n}) {
        const bool chiusa = g->TextMatrix(r, g->ColIndex("IDDoc")).toInt() % 2 == 1;
        EXPECT_EQ(g->CellBackColor(r, g->Cols() - 1) == Verde, chiusa) << r;
    }
}

// ---- opening, creating and deleting records ----

TEST_P(ListePrincipale, DoppioClicApreIlRecordNellaSuaFinestra) {
    FinestraProva* iva = nullptr;
    RegistroFinestre::registra("AliquoteIVA", [&] {
        iva = new FinestraProva("AliquoteIVA", "TAB_IVA", "CodIVA");
        return iva;
    });
    RisposteProva risposte;
    apri();
    doppioClic("AliIva");
    // Codes sort as text, so "10" comes before "22", and grid row 2 is code 22.
    ASSERT_EQ(colonna("Codice"), (QStringList{"10", "22"}));
    doppioClicRiga(2);
    ASSERT_NE(iva, nullptr);
    EXPECT_EQ(iva->ID.toString(), "22");
    EXPECT_EQ(iva->caricati, QStringList{"22"});
    EXPECT_TRUE(iva->isVisible());

    // In edit mode another row only brings the window forward, its record unchanged.
    iva->entraInModifica();
    doppioClicRiga(1);
    EXPECT_EQ(iva->ID.toString(), "22");
    EXPECT_EQ(iva->caricati, QStringList{"22"});
    // ...and "Elimina" deletes nothing.
    principale->EliminaRECORD();
    // All three VAT rows remain, including the one the list does not show.
    EXPECT_EQ(valore("SELECT COUNT(*) AS n FROM TAB_IVA", "n").toInt(), 3);
    EXPECT_TRUE(risposte.richieste.isEmpty());

    // A node whose window nobody registered: the list shows, the double-click does nothing.
    doppioClic("AnaVet");
    doppioClicRiga(1);
    EXPECT_TRUE(risposte.richieste.isEmpty());
}

// A record window belongs to the main window: a separate window, which the window manager keeps
// above the main window as it keeps a dialog above its parent (its transient parent), so a click
// on the main window does not hide it. A window shown while there is no main window stays free.
TEST_P(ListePrincipale, UnaFinestraRecordStaSopraLaPrincipale) {
    FinestraProva* iva = nullptr;
    RegistroFinestre::registra("AliquoteIVA", [&] {
        iva = new FinestraProva("AliquoteIVA", "TAB_IVA", "CodIVA");
        return iva;
    });
    // Shown before any main window exists, this window is a plain top-level window with no
    // transient parent. Once the main window is open, showing it again makes it belong to the main
    // window.
    FinestraProva prima("CausaliTrasporto", "TAB_CausaliTrasporto", "CodCausale");
    prima.show();
    EXPECT_EQ(prima.windowType(), Qt::Window);
    EXPECT_EQ(prima.windowHandle()->transientParent(), nullptr);
    prima.hide();

    RisposteProva risposte;
    apri();
    doppioClic("AliIva");
    doppioClicRiga(2);
    ASSERT_NE(iva, nullptr);
    ASSERT_TRUE(iva->isVisible());
    for (FinestraProva* f : {iva, &prima}) {
        f->show();
        SCOPED_TRACE(f->nome().toStdString());
        EXPECT_TRUE(f->isWindow());
        EXPECT_EQ(f->parentWidget(), nullptr) << "a window of its own";
        ASSERT_NE(f->windowHandle(), nullptr);
        EXPECT_EQ(f->windowHandle()->transientParent(), principale->windowHandle());
        EXPECT_EQ(f->windowType(), Qt::Dialog);
        for (const Qt::WindowType pulsante : {Qt::WindowTitleHint, Qt::WindowMinimizeButtonHint,
                                              Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint})
            EXPECT_TRUE(f->windowFlags() & pulsante) << pulsante;
        EXPECT_FALSE(f->isModal());
    }

    // In edit mode, a click on the main window leaves the window shown, still the main window's.
    iva->entraInModifica();
    // The click lands on the caption box, its centre mapped into the main window's coordinates,
    // and is sent to the main window's native window.
    QTest::mouseClick(principale->windowHandle(), Qt::LeftButton, {},
                      principale->Text1->mapTo(principale, principale->Text1->rect().center()));
    principale->activateWindow();
    QCoreApplication::processEvents();
    EXPECT_TRUE(iva->isVisible());
    EXPECT_EQ(iva->windowHandle()->transientParent(), principale->windowHandle());
    EXPECT_TRUE(iva->inModifica());
    EXPECT_TRUE(risposte.richieste.isEmpty());

    // Closed and opened again, it belongs to the main window still.
    risposte.aggiungi(Messaggi::OK);
    iva->close();
    EXPECT_FALSE(iva->isVisible());
    doppioClicRiga(1);
    ASSERT_TRUE(iva->isVisible());
    EXPECT_EQ(iva->windowHandle()->transientParent(), principale->windowHandle());
    prima.hide();
}

// Every kind of window shown while the main window is open belongs to a window the way its kind
// asks: a free window to the main window, a window with a parent widget to that one's window, a
// free modal window to the window it is opened from (it blocks that one, so it must not fall
// behind it). A plain window becomes of the dialog type with a plain window's title buttons,
// both for the widget and for what the window system is told; a dialog keeps its flags; a menu
// stays a menu. Modality and deletion on close are as they were.
TEST_P(ListePrincipale, OgniGenereDiFinestraStaSopraLaFinestraACuiAppartiene) {
    FinestraProva* iva = nullptr;
    RegistroFinestre::registra("AliquoteIVA", [&] {
        iva = new FinestraProva("AliquoteIVA", "TAB_IVA", "CodIVA");
        return iva;
    });
    RisposteProva risposte;
    apri();
    doppioClic("AliIva");
    doppioClicRiga(2);
    ASSERT_NE(iva, nullptr);
    ASSERT_TRUE(iva->isVisible());

    // The window each case must belong to. Nessuna means only that it must not belong to the main
    // window.
    enum class Di { Principale, Record, Nessuna };
    struct Caso {
        const char* nome;
        std::function<QWidget*()> crea;
        Di appartiene;
        Qt::WindowType tipo;
        bool pulsantiFinestra; // title, minimise, maximise and close buttons
    };
    // Modality is set before the first show, as the window system expects.
    auto modale = [](QWidget* w) {
        w->setWindowModality(Qt::ApplicationModal);
        return w;
    };
    // A free window and a free dialog belong to the main window. A window parented to the record
    // window, and any free modal window, belong to the record window it was opened from. The menu
    // stays a popup outside both. Only the two kinds of plain window gain the title buttons.
    const Caso casi[] = {
        {"finestra libera", [] { return new QWidget(nullptr, Qt::Window); }, Di::Principale, Qt::Dialog, true},
        {"finestra di una finestra record", [&] { return new QWidget(iva, Qt::Window); }, Di::Record, Qt::Dialog,
         true},
        {"dialogo libero", [] { return new QDialog(); }, Di::Principale, Qt::Dialog, false},
        {"finestra modale libera", [&] { return modale(new QWidget(nullptr, Qt::Window)); }, Di::Record,
         Qt::Dialog, true},
        {"dialogo modale libero", [&] { return modale(new QDialog()); }, Di::Record, Qt::Dialog, false},
        {"dialogo modale di una finestra record", [&] { return modale(new QDialog(iva)); }, Di::Record,
         Qt::Dialog, false},
        {"menu", [] { return new QMenu(); }, Di::Nessuna, Qt::Popup, false},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        // Opened from the record window, the active one.
        iva->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == iva; }));
        QPointer<QWidget> w = c.crea();
        w->setAttribute(Qt::WA_DeleteOnClose);
        const Qt::WindowModality modalita = w->windowModality();
        // Taken before the first show, so a dialog can be checked to have kept its flags exactly.
        const Qt::WindowFlags primaDelDialogo = w->windowFlags();
        w->show();
        ASSERT_NE(w->windowHandle(), nullptr);
        QWindow* atteso = c.appartiene == Di::Principale ? principale->windowHandle()
                          : c.appartiene == Di::Record   ? iva->windowHandle()
                                                         : nullptr;
        if (atteso)
            EXPECT_EQ(w->windowHandle()->transientParent(), atteso);
        else
            EXPECT_NE(w->windowHandle()->transientParent(), principale->windowHandle());
        EXPECT_EQ(w->windowType(), c.tipo);
        EXPECT_EQ(w->windowHandle()->type(), c.tipo);
        if (c.pulsantiFinestra) {
            for (const Qt::WindowType pulsante : {Qt::WindowTitleHint, Qt::WindowMinimizeButtonHint,
                                                  Qt::WindowMaximizeButtonHint, Qt::WindowCloseButtonHint}) {
                EXPECT_TRUE(w->windowFlags() & pulsante) << pulsante;
                EXPECT_TRUE(w->windowHandle()->flags() & pulsante) << pulsante;
            }
        } else {
            EXPECT_EQ(w->windowFlags(), primaDelDialogo);
        }
        EXPECT_EQ(w->windowModality(), modalita);
        EXPECT_TRUE(w->isVisible());
        w->close();
        // WA_DeleteOnClose posts a deferred delete. Processing it should leave the QPointer null,
        // and deleting null does nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull()) << "deleted on close";
        delete w.data();
    }
    EXPECT_TRUE(risposte.richieste.isEmpty());
}

TEST_P(ListePrincipale, EliminaPassaPerLaFinestraERicaricaLaLista) {
    FinestraProva* iva = nullptr;
    RegistroFinestre::registra("AliquoteIVA", [&] {
        iva = new FinestraProva("AliquoteIVA", "TAB_IVA", "CodIVA");
        return iva;
    });
    // The scripted OK answers the delete confirmation.
    RisposteProva risposte({Messaggi::OK});
    apri();
    doppioClic("AliIva");
    // Row 2 is code 22. The delete goes through the registered window, which asks, deletes,
    // refreshes the list and stays hidden.
    principale->Fg1->setRow(2);
    principale->EliminaRECORD();
    ASSERT_EQ(risposte.richieste.size(), 1);
    EXPECT_EQ(risposte.richieste[0].testo, "Confermi la cancellazione?");
    EXPECT_FALSE(valore("SELECT CodIVA FROM TAB_IVA WHERE CodIVA = '22'", "CodIVA").isValid());
    // The window refreshed the list after the delete.
    EXPECT_EQ(colonna("Codice"), QStringList{"10"});
    ASSERT_NE(iva, nullptr);
    EXPECT_FALSE(iva->isVisible());
}

TEST_P(ListePrincipale, NuovoPuliscePrimaLaRigaRiservataAbbandonata) {
    DocumentoProva* fatture = nullptr;
    DocumentoProva* accompagnatorie = nullptr;
    FinestraProva* clienti = nullptr;
    RegistroFinestre::registra("FattureEmesse",
                               [&] { return fatture = new DocumentoProva("FattureEmesse"); });
    RegistroFinestre::registra("FattureAccompagnatorie", [&] {
        return accompagnatorie = new DocumentoProva("FattureAccompagnatorie");
    });
    RegistroFinestre::registra("AnagraficaClienti", [&] {
        return clienti = new FinestraProva("AnagraficaClienti", "TAB_Anagrafiche", "IDAnagrafica");
    });
    parametro("VisualizzaDispComplMenu", 1);
    RisposteProva risposte;
    apri();

    // An invoice reserved by an earlier "Nuovo" and never saved: no party yet.
    esegui("INSERT INTO VEN_Head (IDDoc, TipoDocumento) VALUES (70, 4)");
    doppioClic("FatEme");
    principale->RichiamaNUOVO(); // empty window: K names no row
    ASSERT_NE(fatture, nullptr);
    EXPECT_EQ(fatture->nuoviDuplica, QList<bool>{false});
    // With the window on id 70, the next "Nuovo" first deletes that unsaved head, while the saved
    // invoice 5 stays.
    fatture->ID = 70;
    principale->RichiamaNUOVO();
    EXPECT_FALSE(valore("SELECT IDDoc FROM VEN_Head WHERE IDDoc = 70", "IDDoc").isValid());
    EXPECT_TRUE(valore("SELECT IDDoc FROM VEN_Head WHERE IDDoc = 5", "IDDoc").isValid());
    // A saved document of the window's ID is never removed.
    fatture->ID = 5;
    principale->RichiamaNUOVO();
    EXPECT_TRUE(valore("SELECT IDDoc FROM VEN_Head WHERE IDDoc = 5", "IDDoc").isValid());
    // Each of the three calls reached NUOVO(bool) with false, and none reached the plain NUOVO.
    EXPECT_EQ(fatture->nuoviDuplica.size(), 3);

    // The accompanying-invoice window takes the node's caption.
    doppioClic("FatAcc");
    // VisualizzaDispComplMenu is 1 here, so the node is renamed and the window it opens takes that
    // title. Row 1 is document 6, of type 22.
    EXPECT_EQ(principale->Nodo("FatAcc")->text(0), "Ricevute fiscali");
    doppioClicRiga(1);
    ASSERT_NE(accompagnatorie, nullptr);
    EXPECT_EQ(accompagnatorie->caricati, QStringList{"6"});
    EXPECT_EQ(accompagnatorie->windowTitle(), "Ricevute fiscali");

    // Parties: the reserved party 5 of the window goes, the named one stays.
    doppioClic("AnaCli");
    doppioClicRiga(1);
    ASSERT_NE(clienti, nullptr);
    EXPECT_EQ(clienti->ID.toString(), "1");
    // Party 5 has no name, so it counts as a reservation and is deleted before the new record
    // starts. Party 1 stays.
    clienti->ID = 5;
    principale->RichiamaNUOVO();
    EXPECT_EQ(clienti->nuovi, 1);
    EXPECT_FALSE(
        valore("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE IDAnagrafica = 5", "IDAnagrafica").isValid());
    EXPECT_TRUE(
        valore("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE IDAnagrafica = 1", "IDAnagrafica").isValid());
    // A new code ("@#§") is no key: nothing is run.
    clienti->ID = FinestraRecord::NuovoCodice();
    principale->RichiamaNUOVO();
    EXPECT_EQ(clienti->nuovi, 2);
    // A window in edit mode only comes forward: neither its edit nor its reservation is dropped.
    esegui("INSERT INTO TAB_Anagrafiche (IDAnagrafica) VALUES (6)");
    clienti->ID = 6;
    clienti->entraInModifica();
    principale->RichiamaNUOVO();
    EXPECT_EQ(clienti->nuovi, 2);
    EXPECT_TRUE(clienti->inModifica());
    EXPECT_TRUE(
        valore("SELECT IDAnagrafica FROM TAB_Anagrafiche WHERE IDAnagrafica = 6", "IDAnagrafica").isValid());
    EXPECT_TRUE(risposte.richieste.isEmpty());
}

// A refresh asked while a transaction is open waits for the commit. Inside the transaction the
// list still shows two codes, and after conferma it also has "4", last in text order.
TEST_P(ListePrincipale, UnSalvataggioRicaricaLaListaDopoLaSuaTransazione) {
    RisposteProva risposte;
    apri();
    doppioClic("AliIva");
    FinestraProva iva("AliquoteIVA", "TAB_IVA", "CodIVA");
    {
        // The transaction is scoped so that leaving the block ends it after conferma.
        Transazione t(db->parametri());
        esegui("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('4', 'Aliquota 4', 4)");
        iva.aggiornaLista(); // asked from inside the save
        EXPECT_EQ(colonna("Codice"), (QStringList{"10", "22"}));
        t.conferma();
    }
    EXPECT_EQ(colonna("Codice"), (QStringList{"10", "22", "4"}));
    // Outside a transaction the list is read at once.
    esegui("DELETE FROM TAB_IVA WHERE CodIVA = '4'");
    // With no transaction open, the refresh reads the list at once and the deleted code is gone.
    iva.aggiornaLista();
    EXPECT_EQ(colonna("Codice"), (QStringList{"10", "22"}));
    EXPECT_TRUE(risposte.richieste.isEmpty());
}

// ---- side band and exit ----

TEST_P(PrincipaleProva, BandaLateraleApreUnGruppoEChiudeGliAltri) {
    apri();
    doppioClic("AliIva");
    // Kept, to show that the band's buttons change the tree and the caption but never the loaded
    // list query.
    const QString lista = principale->TABSQL;
    struct Caso {
        const char* strumento;
        const char* aperto;
        const char* titolo;
    };
    for (const Caso& c : {Caso{"Tabelle", "Tab", "Area Tabelle"}, Caso{"Gestione", "Ope", "Area Gestione"},
                          Caso{"Stampe", "Sta", "Area Stampe"}}) {
        SCOPED_TRACE(c.strumento);
        // Tools are matched by name, not position, and each matching one is triggered.
        for (int id : principale->ActiveBar21->identificativi())
            if (principale->ActiveBar21->Tools(id).Name() == c.strumento)
                principale->ActiveBar21->Tools(id).trigger();
        // Exactly one group is open, the chosen one, and it becomes the current node. The caption
        // box reads "Area" plus the group's name, while the option, the query and the grid are
        // left as they were.
        for (const char* g : {"Tab", "Ope", "Sta"})
            EXPECT_EQ(principale->Nodo(g)->isExpanded(), QString(g) == c.aperto) << g;
        EXPECT_EQ(principale->TreeView1->currentItem(), principale->Nodo(c.aperto));
        EXPECT_EQ(principale->Text1->text(), c.titolo);
        EXPECT_EQ(principale->OpzioneAttiva, "Aliquote IVA");
        EXPECT_EQ(principale->TABSQL, lista);
        EXPECT_TRUE(principale->Fg1->isVisible());
    }
    EXPECT_EQ(principale->ActiveBar21->Tools(2).ToolTipText(), "Operatività");
}

TEST_P(PrincipaleProva, ChiusuraDelProgramma) {
    // The record window is shown before the main window exists and is deleted when closed, so the
    // QPointer can show its deletion.
    auto* iva = new FinestraProva("AliquoteIVA", "TAB_IVA", "CodIVA");
    iva->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<FinestraProva> finestra(iva);
    iva->show();
    apri();

    {
        // Cancel keeps everything open.
        RisposteProva risposte({Messaggi::Annulla});
        // Cancel on the exit question makes close() return false, and both windows stay.
        EXPECT_FALSE(principale->close());
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].testo, "Confermi la chiusura del programma?");
        EXPECT_EQ(risposte.richieste[0].titolo, "Corvella");
        EXPECT_TRUE(principale->isVisible());
        EXPECT_TRUE(iva->isVisible());
    }
    {
        // A record window in edit mode asks its own question; keeping the edit keeps the program.
        iva->entraInModifica();
        // The first answer confirms the exit. The second answers the edit-mode window's question
        // and keeps the edit, so the program stays open.
        RisposteProva risposte({Messaggi::OK, Messaggi::Annulla});
        EXPECT_FALSE(principale->close());
        ASSERT_EQ(risposte.richieste.size(), 2);
        EXPECT_EQ(risposte.richieste[1].testo, "Si desidera abbandonare la registrazione?");
        EXPECT_TRUE(principale->isVisible());
        EXPECT_TRUE(iva->isVisible());
    }
    {
        // Both answers OK: the main window closes and takes the record window with it.
        RisposteProva risposte({Messaggi::OK, Messaggi::OK});
        EXPECT_TRUE(principale->close());
        EXPECT_FALSE(iva->isVisible());
        EXPECT_FALSE(principale->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(finestra.isNull());
        // The library instances were released: the next use makes new, empty ones.
        EXPECT_TRUE(objForm().NomeDB.isEmpty());
        EXPECT_TRUE(objTab().NomeDB.isEmpty());
    }
}

MOTORI_PROVA(PrincipaleProva);
MOTORI_PROVA(ListePrincipale);

} // namespace

#include "PrincipaleTest.moc"

namespace {

TEST_P(PrincipaleProva, MenuStrumentiApreLeFinestreDeiDatabase) {
    QStringList aperte;
    for (const char* nome : {"NuovoDB", "Restore", "DropDatabase"})
        RegistroFinestre::registra(nome, [&aperte, nome] {
            aperte << nome;
            auto* w = new QWidget();
            w->setObjectName(nome);
            return w;
        });
    // The backup works inside its factory and has no window to show.
    RegistroFinestre::registra("BackupDatabase", [&aperte]() -> QWidget* {
        aperte << "BackupDatabase";
        return nullptr;
    });
    RisposteProva risposte;
    apri();
    // A plain click on the band opens its menu.
    auto* banda = qobject_cast<QToolButton*>(
        principale->ActiveBar24->widgetForAction(&principale->ActiveBar24->Tools(0)));
    ASSERT_NE(banda, nullptr);
    // InstantPopup makes a plain click on the band's button open its menu.
    EXPECT_EQ(banda->popupMode(), QToolButton::InstantPopup);
    for (int id : {1, 2, 3, 4})
        principale->ActiveBar24->Tools(id).trigger();
    // Tools 1 to 4 open, in that order, new database, backup, restore and drop.
    EXPECT_EQ(aperte, (QStringList{"NuovoDB", "BackupDatabase", "Restore", "DropDatabase"}));
    EXPECT_TRUE(RegistroFinestre::aperta("NuovoDB")->isVisible());
    EXPECT_EQ(principale->ActiveBar24->Tools(1).Caption(), "Crea nuovo database");
    EXPECT_TRUE(risposte.richieste.isEmpty());
}

} // namespace

namespace {

TEST_P(ListePrincipale, BarraDellaListaNuovoSuListaVuotaEAggiorna) {
    FinestraProva* iva = nullptr;
    RegistroFinestre::registra("AliquoteIVA",
                               [&] { return iva = new FinestraProva("AliquoteIVA", "TAB_IVA", "CodIVA"); });
    RisposteProva risposte;
    apri();
    // No list loaded yet: the tools do nothing.
    principale->ActiveBar22->Tools(0).trigger();
    EXPECT_EQ(iva, nullptr);

    esegui("DELETE FROM TAB_IVA");
    doppioClic("AliIva");
    ASSERT_TRUE(principale->Fg1->isVisible());
    // "Nuovo" on an empty list still starts a new record in the window.
    principale->ActiveBar22->Tools(0).trigger();
    ASSERT_NE(iva, nullptr);
    EXPECT_EQ(iva->nuovi, 1);

    esegui("INSERT INTO TAB_IVA (CodIVA, Descrizione, PercIVA) VALUES ('22', 'Ordinaria', 22)");
    // The new row does not show until "Aggiorna" reloads the list.
    EXPECT_EQ(principale->Fg1->Rows(), 1);
    principale->ActiveBar22->Tools(8).trigger(); // "Aggiorna"
    EXPECT_EQ(principale->Fg1->Rows(), 2);
    EXPECT_TRUE(risposte.richieste.isEmpty());
}

// ---- quick filter, column filter, sort ----

class FiltriPrincipale : public PrincipaleProva {
protected:
    void SetUp() override {
        PrincipaleProva::SetUp();
        // Clears any modal action left by another test. Each test installs its own.
        FiltroDati::impostaAzioneModale({});
        Browser::impostaAzioneModale({});
    }
    void TearDown() override {
        FiltroDati::impostaAzioneModale({});
        Browser::impostaAzioneModale({});
        PrincipaleProva::TearDown();
    }
    // Adds a party that is a customer, with a customer row; Citta may be NULL. The list shows this
    // column under the key "Città".
    void cliente(int id, const QString& nome, const QVariant& citta) {
        esegui("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Citta, Cliente) VALUES (:id, :n, :c, 1)",
               {{"id", id}, {"n", nome}, {"c", citta}});
        esegui("INSERT INTO TAB_AnagClienti (IDAnagrafica) VALUES (:id)", {{"id", id}});
    }
    // The quick-filter box is found by its object name inside the list bar.
    QLineEdit* filtro() const { return principale->ActiveBar22->findChild<QLineEdit*>("Filtra"); }
    // Replaces the quick-filter text as the user does: select all, then type (or erase).
    void scriviFiltro(const QString& testo) {
        filtro()->setFocus();
        filtro()->selectAll();
        if (testo.isEmpty())
            QTest::keyClick(filtro(), Qt::Key_Backspace);
        else
            QTest::keyClicks(filtro(), testo);
    }
    // Sorted without regard to case, for checks that must not depend on row order.
    QStringList ordinata(QStringList v) const {
        v.sort(Qt::CaseInsensitive);
        return v;
    }
};

TEST_P(FiltriPrincipale, FiltroRapidoPrendeIlTestoAllaLetteraSullaColonnaCorrente) {
    const char* nomi[] = {"O'Brien 50% Srl", "o'brien 50%bis", "O'Brien 50 Srl", "O'Brien 5000",
                          "Rossi A_B",       "Rossi AxB",      "Bianchi"};
    // Even indexes get a town (0, 2, 4, 6) and odd ones get NULL.
    for (int i = 0; i < 7; ++i) // a town on every other one
        cliente(10 + i, QString::fromUtf8(nomi[i]), i % 2 == 0 ? QVariant("Roma") : QVariant());
    RisposteProva risposte;
    apri();
    ASSERT_NE(filtro(), nullptr);
    EXPECT_EQ(filtro()->toolTip(), "Testo da filtrare sulla griglia dati");
    // No list yet: typing filters nothing.
    QTest::keyClicks(filtro(), "x");
    EXPECT_FALSE(principale->Fg1->isVisible());

    doppioClic("AnaCli");
    EXPECT_TRUE(filtro()->text().isEmpty()); // the node emptied the box
    const QString sqlNodo = principale->TABSQL;
    const QStringList chiavi = intestazioni();
    FlexGrid* g = principale->Fg1;
    const int ragione = g->ColIndex("RagioneSociale");
    const QColor intestazione = g->CellBackColor(0, ragione);
    g->setCol(ragione);

    // A quote and a percent sign are plain characters of the text; case does not count.
    scriviFiltro("o'brien 50%");
    EXPECT_EQ(colonna("RagioneSociale"), QStringList({"O'Brien 50% Srl", "o'brien 50%bis"}));
    EXPECT_EQ(principale->TABSQL, sqlNodo);
    EXPECT_EQ(intestazioni(), chiavi);
    EXPECT_EQ(g->Row(), 0);
    EXPECT_EQ(g->Col(), ragione);
    EXPECT_EQ(g->CellBackColor(0, ragione), Giallo);

    // The underscore is literal too, so "Rossi AxB" drops out. The quote-and-OR text matches
    // nothing, since it is searched as plain text.
    scriviFiltro("rossi a_");
    EXPECT_EQ(colonna("RagioneSociale"), QStringList({"Rossi A_B"}));
    scriviFiltro("' OR 1=1 --");
    EXPECT_TRUE(colonna("RagioneSociale").isEmpty());

    // Another column; an empty box keeps the rows where the field has a value, in its order.
    g->setCol(g->ColIndex(QString::fromUtf8("Città")));
    // An empty box on Città keeps the four customers with a town and drops the NULL ones. The
    // header colour comes back.
    scriviFiltro("");
    EXPECT_EQ(ordinata(colonna("RagioneSociale")),
              ordinata({"O'Brien 50 Srl", "O'Brien 50% Srl", "Rossi A_B", "Bianchi"}));
    EXPECT_EQ(g->CellBackColor(0, ragione), intestazione);

    // "Aggiorna" shows the node's whole list again.
    principale->ActiveBar22->Tools(8).trigger();
    // Seven customers plus the header row.
    EXPECT_EQ(g->Rows(), 8);
    EXPECT_TRUE(risposte.richieste.isEmpty());
}

TEST_P(FiltriPrincipale, FiltroRapidoSuUnaDataCercaIlTestoComeLaListaLoMostra) {
    esegui("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (1, 'Rossi', 1)");
    documento("VEN_Head", 1, 4, QDate(2026, 12, 13));
    documento("VEN_Head", 2, 4, QDate(2026, 12, 2));
    documento("VEN_Head", 3, 4, QDate(2025, 12, 13));
    documento("VEN_Head", 4, 4, QDate(2026, 11, 13));
    RisposteProva risposte;
    apri();
    doppioClic("FatEme");
    FlexGrid* g = principale->Fg1;
    // Four invoices plus the header row.
    ASSERT_EQ(g->Rows(), 5);
    const struct {
        const char* testo;
        // Dates match their dd/MM/yyyy text as listed: "12/2026" finds 2 and 13 December 2026, and
        // "13/12" finds that day in both years. The ISO form "2026-12" finds nothing, and an empty
        // box lists all four by date, oldest first.
        QStringList documenti; // ordered by the date
    } casi[] = {
        {"13/12/2026", {"1"}},
        {"12/2026", {"2", "1"}}, // the month
        {"13/12", {"3", "1"}},   // the day in every year
        {"/11/", {"4"}},
        {"2025", {"3"}},
        {"2026-12", {}}, // the stored form is not what the list shows
        {"", {"3", "4", "2", "1"}},
    };
    for (const auto& c : casi) {
        g->setCol(g->ColIndex("DataDocumento"));
        scriviFiltro(c.testo);
        EXPECT_EQ(colonna("IDDoc"), c.documenti) << c.testo;
    }
    EXPECT_TRUE(risposte.richieste.isEmpty());
}

TEST_P(FiltriPrincipale, OrdinamentoPerLaColonnaCorrente) {
    cliente(1, "Bianchi", "Torino");
    cliente(2, "Verdi", "Ancona");
    cliente(3, "Rossi", "Milano");
    RisposteProva risposte;
    apri();
    doppioClic("AnaCli");
    // Tool 5 sorts by the current column: by Città, Ancona (Verdi), Milano (Rossi) and Torino
    // (Bianchi), replacing the name order.
    Strumento& az = principale->ActiveBar22->Tools(5);
    EXPECT_EQ(az.Name(), "A-Z");
    EXPECT_EQ(az.Caption(), "Ordinamento");
    EXPECT_EQ(colonna("RagioneSociale"), QStringList({"Bianchi", "Rossi", "Verdi"}));
    principale->Fg1->setCol(principale->Fg1->ColIndex(QString::fromUtf8("Città")));
    az.trigger();
    EXPECT_EQ(colonna("RagioneSociale"), QStringList({"Verdi", "Rossi", "Bianchi"}));
    EXPECT_TRUE(risposte.richieste.isEmpty());
}

TEST_P(FiltriPrincipale, FiltroDatiSoloPerLaGestioneEFiltraSuUnCampoDelleTabelleDellaLista) {
    esegui("INSERT INTO TAB_Anagrafiche (IDAnagrafica, RagioneSociale, Cliente) VALUES (1, 'Rossi', 1)");
    int aperture = 0;
    FiltroDati::impostaAzioneModale([&](FiltroDati&) { ++aperture; });
    const QDate oggi = QDate::currentDate();
    // The fourth invoice has no port (NULL), so only the date search can bring it back.
    const char* porti[] = {"Franco 100%", "franco 1000", "Assegnato", nullptr};
    for (int i = 0; i < 4; ++i) {
        documento("VEN_Head", 20 + i, 4, oggi);
        esegui("INSERT INTO VEN_Footer (IDDoc, CodPorto) VALUES (:id, :p)",
               {{"id", 20 + i}, {"p", porti[i] ? QVariant(QString::fromUtf8(porti[i])) : QVariant()}});
    }
    apri();

    // Outside the document and schedule lists: the notice, and no window.
    {
        RisposteProva risposte;
        doppioClic("AnaCli");
        // Tool 9 opens the data filter. On a table list it only gives the notice and never calls
        // the modal action.
        Strumento& t = principale->ActiveBar22->Tools(9);
        EXPECT_EQ(t.Name(), "FiltroDati");
        t.trigger();
        ASSERT_EQ(risposte.richieste.size(), 1);
        EXPECT_EQ(risposte.richieste[0].tipo, Messaggi::Tipo::Avviso);
        EXPECT_EQ(risposte.richieste[0].testo,
                  QString::fromUtf8("La funzionalità Filtro Dati è disponibile solo per la sezione Gestione"));
        EXPECT_EQ(risposte.richieste[0].titolo, "Filtro Dati");
        EXPECT_EQ(aperture, 0);
    }

    RisposteProva risposte;
    doppioClic("FatEme");
    const QString sqlNodo = principale->TABSQL;
    const QStringList chiavi = intestazioni();
    QStringList offerti;
    // The action is handed the FiltroDati window to drive. The test checks afterwards that it ran
    // exactly once.
    FiltroDati::impostaAzioneModale([&](FiltroDati& f) {
        ++aperture;
        EXPECT_EQ(f.windowTitle(), "Filtro dati");
        // The picker lists the fields of the sales head and footer; the chosen one lands in Text1.
        Browser::impostaAzioneModale([&](Browser& b) {
            EXPECT_EQ(b.windowTitle(), "Selezione Campo Database");
            for (int r = 1; r < b.Fg1->Rows(); ++r)
                offerti << b.Fg1->TextMatrix(r, 0);
            // Grid rows are 1-based under the header, so the match's list index is shifted by one.
            // A miss gives -1 + 1 = 0, and the ASSERT catches it.
            const int r = int(offerti.indexOf(QRegularExpression("^codporto$", QRegularExpression::CaseInsensitiveOption))) + 1;
            ASSERT_GT(r, 0);
            b.Fg1->setRow(r);
            // Return on the chosen row picks it and writes the field name into Text1.
            QTest::keyClick(b.Fg1, Qt::Key_Return);
        });
        QTest::mouseClick(f.Command1, Qt::LeftButton);
        EXPECT_EQ(f.Text1->text().compare("CodPorto", Qt::CaseInsensitive), 0) << f.Text1->text().toStdString();

        // A field the list does not show, with a typed percent sign taken literally.
        f.Text2->setText("FRANCO 100%");
        // Tool 0 applies the filter. The match is case-insensitive and "%" is literal, so "FRANCO
        // 100%" finds invoice 20 but not 21 with "franco 1000". The columns and the node's query
        // are unchanged.
        f.ActiveBar22->Tools(0).trigger();
        EXPECT_EQ(colonna("IDDoc"), QStringList({"20"}));
        EXPECT_EQ(intestazioni(), chiavi);
        EXPECT_EQ(principale->TABSQL, sqlNodo);

        // The window stays open: another text starts again from the node's list.
        f.Text2->setText("franco");
        // Every application starts from the node's full list, so "franco" now finds both 20 and
        // 21.
        f.ActiveBar22->Tools(0).trigger();
        EXPECT_EQ(ordinata(colonna("IDDoc")), QStringList({"20", "21"}));
        EXPECT_TRUE(risposte.richieste.isEmpty());

        // Anything but a field of the list's tables is refused with the notice; the list stays.
        for (const char* campo : {"Inesistente", "CodPorto LIKE '%' OR 1", "IDDoc", "TAB_IVA.CodIVA", ""}) {
            SCOPED_TRACE(campo);
            RisposteProva rifiuto;
            f.Text1->setText(QString::fromUtf8(campo));
            f.ActiveBar22->Tools(0).trigger();
            ASSERT_EQ(rifiuto.richieste.size(), 1);
            EXPECT_EQ(rifiuto.richieste[0].testo, "Selezione non possibile su questo campo per i valori immessi");
            EXPECT_EQ(rifiuto.richieste[0].titolo, "Filtro Dati");
            EXPECT_EQ(principale->TABSQL, sqlNodo);
            EXPECT_EQ(ordinata(colonna("IDDoc")), QStringList({"20", "21"}));
        }
        // A qualified name is a field too.
        f.Text1->setText("VEN_Footer.CodPorto");
        f.Text2->setText("ass");
        f.ActiveBar22->Tools(0).trigger();
        EXPECT_EQ(colonna("IDDoc"), QStringList({"22"}));
        // A date as the list shows it.
        f.Text1->setText("VEN_Head.DataDocumento");
        // A date typed as the list shows it (dd/MM/yyyy) matches all four invoices dated today.
        f.Text2->setText(oggi.toString("dd/MM/yyyy"));
        f.ActiveBar22->Tools(0).trigger();
        EXPECT_EQ(ordinata(colonna("IDDoc")), QStringList({"20", "21", "22", "23"}));
    });
    principale->ActiveBar22->Tools(9).trigger();
    EXPECT_EQ(aperture, 1);
    // The picker offered fields of both the head (DataDocumento) and the footer (SpeseBolli), and
    // listed IDDoc once.
    EXPECT_TRUE(offerti.contains("DataDocumento", Qt::CaseInsensitive));
    EXPECT_TRUE(offerti.contains("SpeseBolli", Qt::CaseInsensitive));
    EXPECT_EQ(offerti.filter(QRegularExpression("^iddoc$", QRegularExpression::CaseInsensitiveOption)).size(), 1);

    // "Aggiorna" brings back the node's four invoices plus the header.
    principale->ActiveBar22->Tools(8).trigger();
    EXPECT_EQ(principale->Fg1->Rows(), 5);
    EXPECT_TRUE(risposte.richieste.isEmpty());
}

MOTORI_PROVA(FiltriPrincipale);

} // namespace
