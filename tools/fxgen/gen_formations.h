#pragma once
// The campaign's formations and formation components, tagged text:
// "..\common\maps\map1\campaign\forms.dat" and "formcomp.dat".

#include <string>

std::string build_formations_text(void);
std::string build_formation_components_text(void);
