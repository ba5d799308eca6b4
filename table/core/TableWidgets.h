// What the frame holds of the table's widgets and sounds, as two plain records: the Screen and
// every widget (each holder empty while its widget is not loaded) with the pictures the frame
// shares among them, and the sound device with a buffer per kind of sound. The frame owns both;
// the tests reach the widgets and sounds through them.
#pragma once
#include <memory>

#include "SeatCards.h"
#include "WidgetTable.h"
#include "plat/sound.h"
#include "ui/owned_ptr.h"

class Screen;
class Image;
class AutoSelect;
class BankerDlg;
class BetDlg;
class ChatInfoDlg;
class ChipDlg;
class CurrentSeatCtrl;
class DealCtrl2;
class EffectCtrl;
class EmoDlg;
class EmotionCtrl;
class ExitDlg;
class ExplainDlg;
class Function;
class InfoDialog;
class InsuranceDlg;
class JPDlg2;
class LoadingCtrl;
class MiracleCtrl;
class MiracleDlg;
class PhraseCtrl;
class PinchDlg;
class ShuffleCtrl;
class SystemDlg;
class SystemSetting;
class TimeInfoDlg;

// The Screen first: the widgets leave it as they go.
struct TableWidgets {
    OwnedPtr<Screen> m_pScreen;
    OwnedPtr<ExitDlg> m_pExitDlg;
    OwnedPtr<InsuranceDlg> m_pInsuranceDlg;
    OwnedPtr<PinchDlg> m_pPinchDlg;
    OwnedPtr<BankerDlg> m_pBankerDlg;
    OwnedPtr<BetDlg> m_pBetDlg;
    OwnedPtr<ChipDlg> m_pChipDlg;
    OwnedPtr<ExplainDlg> m_pExplainDlg;
    OwnedPtr<ShuffleCtrl> m_pShuffleCtrl;
    OwnedPtr<JPDlg2> m_pJPDlg;
    OwnedPtr<SeatCards> m_pSeatCards[4];
    OwnedPtr<SeatCards> m_pBankerCards;
    OwnedPtr<Function> m_pFunction;
    OwnedPtr<AutoSelect> m_pAutoSelect;
    OwnedPtr<InfoDialog> m_pInfoDialog[4];
    OwnedPtr<ChatInfoDlg> m_pChatInfoDlg;
    OwnedPtr<TimeInfoDlg> m_pTimeInfoDlg;
    OwnedPtr<LoadingCtrl> m_pLoadingCtrl;
    OwnedPtr<DealCtrl2> m_pDealCtrl;
    OwnedPtr<CurrentSeatCtrl> m_pCurrentSeatCtrl;
    OwnedPtr<EffectCtrl> m_pEffectCtrl;
    OwnedPtr<MiracleCtrl> m_pMiracleCtrl;
    OwnedPtr<MiracleDlg> m_pMiracleDlg;
    OwnedPtr<PhraseCtrl> m_pPhraseCtrl;
    OwnedPtr<EmotionCtrl> m_pEmotionCtrl;
    OwnedPtr<EmoDlg> m_pEmoDlg;
    OwnedPtr<SystemSetting> m_pSystemSetting;
    OwnedPtr<SystemDlg> m_pSystemDlg;
    // The pictures the frame shares among widgets.
    OwnedPtr<Image> m_pPoolPic[POOL_COUNT];
    OwnedPtr<Image> m_pCastePic[kCasteCount];
    SeatCardPictureSet m_SeatCardPics;
};

// The device first: the buffers go before it.
struct TableSounds {
    // Keeps the start-up warning sound playing when the table is silent.
    std::unique_ptr<plat::SoundDevice> m_pPlainPlayer;
    OwnedPtr<plat::SoundDevice> m_pSound;
    OwnedPtr<plat::SoundBuffer> m_pSoundBuffer;
    OwnedPtr<plat::SoundBuffer> m_pJPBuffer[2];
    OwnedPtr<plat::SoundBuffer> m_pBGMBuffer[4];
    OwnedPtr<plat::SoundBuffer> m_pBankerBuffer;
    OwnedPtr<plat::SoundBuffer> m_pPhraseBuffer[4];
    OwnedPtr<plat::SoundBuffer> m_pEffectBuffer[4];
    OwnedPtr<plat::SoundBuffer> m_pEmotionBuffer[4];
    // Each seat's place in the stereo field (set by the SOUND step).
    int m_SoundPan[4] = {0, 0, 0, 0};
    int m_SoundVolume[4] = {0, 0, 0, 0};
    int m_CurrentBGM = 0;
};
