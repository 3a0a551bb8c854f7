/*
 * Builds the combo input form's view from its named prompt, value and button controls.
 */
#include "framework6/vcl/combo_input_dialog.h"

namespace fw6 {

TComboInputForm::TComboInputForm(TComponent* owner)
    : CDialog(owner, "TComboInputForm", "Input"),
      view_(*this, {"L_Prompt", "CB_Values", "BB_Ok", "BB_Cancel", "P_Value2", "L_Prompt2", "E_Value2"}) {}

}  // namespace fw6
