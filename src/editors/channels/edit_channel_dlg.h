#pragma once
// CEditChannelDlg ("Edit Channel"): adds a channel (id -1) or edits the
// channel of the given id. OK writes the channel, its provider (provider
// variant) and the renamed favourite entries in one transaction; after OK
// the (new) channel id is available through ChannelId().

#include "db/channel_db.h"
#include "db/records.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CEditChannelDlg : public QDialog {
    Q_OBJECT
public:
    CEditChannelDlg(QWidget* pParent, int nChId);
    ~CEditChannelDlg() override;

    int ChannelId() const { return m_nChId; }

public slots:
    void accept() override;

private:
    void Load();
    void UpdateData(bool bSaveAndValidate);
    void OnNitInfo();
    bool WriteChannel();
    QByteArray NameBytes() const;

    CChannelDb m_db;
    int m_nChId;
    bool m_bAddMode;
    ChannelRecord m_rec{};
    int m_nNitId = -1;
    int m_nSatId = -1;
    QByteArray m_loadedName;     // the name as read, to detect a rename
    QString m_strLoadedName;     // the same, as shown
    QByteArray m_typedName;      // bytes of an edited name, made by accept()
    QByteArray m_typedProvider;  // bytes of a typed provider, made by accept()

    // Field values exchanged with the controls.
    QString m_strSatName;
    QString m_strName;
    QString m_strChNo;
    QString m_strServiceId;
    QString m_strVideoPid;
    QString m_strAudioPid;
    QString m_strPcrPid;
    QString m_strPmtPid;
    QString m_strProvider;
    QString m_strProviderShown;      // the provider text as the field got it
    bool m_bProviderEdited = false;  // the user changed the provider field
    bool m_bLocked = false;
    bool m_bScrambled = false;
    bool m_bHide = false;
    int m_nMediaMode = 0;  // radio index; -1 when neither is checked

    QLineEdit* m_pSatName = nullptr;
    QPushButton* m_pNitInfo = nullptr;
    QLineEdit* m_pName = nullptr;
    QLineEdit* m_pChNo = nullptr;
    QLineEdit* m_pServiceId = nullptr;
    QLineEdit* m_pVideoPid = nullptr;
    QLineEdit* m_pAudioPid = nullptr;
    QLineEdit* m_pPcrPid = nullptr;
    QLineEdit* m_pPmtPid = nullptr;
    QLineEdit* m_pProvider = nullptr;
    QCheckBox* m_pLocked = nullptr;
    QCheckBox* m_pScrambled = nullptr;
    QCheckBox* m_pHide = nullptr;
    QRadioButton* m_pTv = nullptr;
    QRadioButton* m_pRadio = nullptr;
    QButtonGroup* m_pMediaGroup = nullptr;
};
