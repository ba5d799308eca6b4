// Every widget of the table, for the main frame that owns them.
//
// A widget whose own work is not done is a shell: a header with the operations the frame calls,
// a Create that fails, and built = false in the widget table (table/core/WidgetTable.cpp), so
// that the frame drops it without a box. Building a widget means its class (WidgetScript.h is the
// recipe), its archive in tools/mkres, and built = true.
#pragma once
#include "AutoSelect.h"
#include "BankerDlg.h"
#include "BetDlg.h"
#include "ChatInfoDlg.h"
#include "ChipDlg.h"
#include "CurrentSeatCtrl.h"
#include "DealCtrl2.h"
#include "EffectCtrl.h"
#include "EmoDlg.h"
#include "EmotionCtrl.h"
#include "ExitDlg.h"
#include "ExplainDlg.h"
#include "Function.h"
#include "InfoDialog.h"
#include "InsuranceDlg.h"
#include "JPDlg2.h"
#include "LoadingCtrl.h"
#include "MiracleCtrl.h"
#include "MiracleDlg.h"
#include "PhraseCtrl.h"
#include "PinchDlg.h"
#include "SeatCards.h"
#include "ShuffleCtrl.h"
#include "SystemDlg.h"
#include "SystemSetting.h"
#include "TimeInfoDlg.h"
