// A dialog as people write them.
@include "base.dcl";
layer_pick : dialog {
  label = "Layer \"pick\"";
  initial_focus = "name";
  : boxed_column {
    label = "Layer";
    : edit_box { key = "name"; label = "&Name:"; edit_width = 20; value = "0"; action = "(setq n $value)"; }
    : popup_list { key = "color"; label = "Colour"; list = "red\ngreen\nblue"; value = "1"; }
    : row {
      : toggle { key = "frozen"; label = "Frozen"; }
      : radio_row { key = "mode"; : radio_button { key = "on"; label = "On"; } : radio_button { key = "off"; label = "Off"; } }
    }
    /* the list of all layers */
    : list_box { key = "layers"; height = 8; width = 30; multiple_select = true; }
    : image_button { key = "swatch"; width = 4; aspect_ratio = 1; color = 1; }
  }
  spacer_1;
  ok_cancel;
  errtile;
}
